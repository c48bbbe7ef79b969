#pragma once
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

#include "toolkit/thread.h"

// The writes and syncs of one take, on a thread of its own, so that the window's thread never
// waits for the disk. The window's thread hands over the sound in blocks, in the order captured;
// the writer appends them to the take's file, and whenever a block asks for it (about once a
// second, and while paused) puts the header for the sound written, and that sound, on the disk
// itself. A file that holds fileLimit bytes of sound is finished (its final header on the disk,
// closed) and the rest goes on in the next file; one that cannot be written or synced takes
// nothing more. What the window's thread must know it learns through Synchronize, as every worker
// of the class library tells it: the calls given run there while the writer waits.
class TakeWriter final : public TThread {
 public:
  using Block = std::vector<char>;
  // A write, sync or close failed (its errno, 0 when the system gave none); the file holds
  // fileBytes of sound, and nothing more is written.
  using FailedCall = std::function<void(int error, uint32_t fileBytes)>;
  // The file is full and finished: the file for the rest of the take, open at its end, or null
  // when there is none (the rest is not written).
  using NextFileCall = std::function<std::FILE*()>;

  // file is open at its end, just after its header; the writer owns it from here.
  TakeWriter(std::FILE* file, int channels, int bits, int rate, uint32_t fileLimit, FailedCall failed,
             NextFileCall nextFile);
  ~TakeWriter() override;

  // Hands block over (putOnDisk: and has everything handed over put on the disk) and returns an
  // empty block, one the writer is done with when there is one, to fill next.
  Block Queue(Block block, bool putOnDisk);
  // Writes everything handed over and the final header, puts the file on the disk and closes it,
  // running the writer's calls meanwhile: 0, or the errno of the first of these steps that failed.
  // Nothing is handed over after it.
  int Finish();

 protected:
  void Execute() override;

 private:
  void Append(const char* data, size_t bytes);
  bool GoOnInNextFile();
  void PutOnDisk();
  int SyncHeaderAndSound();
  int CloseFile();
  void Fail(int error);

  // The writer's thread only, once it runs.
  std::FILE* file_;
  const int channels_, bits_, rate_;
  const uint32_t fileLimit_;
  const FailedCall failed_;
  const NextFileCall nextFile_;
  uint32_t fileBytes_ = 0;  // sound written to file_
  bool unsynced_ = false;   // written to file_ since its header and sound were last put on the disk
  bool stopped_ = false;    // nothing more is written
  std::vector<Block> writing_;

  std::mutex mutex_;
  std::condition_variable work_;  // blocks to put on the disk, or the finish
  std::vector<Block> queued_;
  std::vector<Block> spare_;
  bool putWanted_ = false;
  bool finishing_ = false;
  int finishError_ = 0;
};
