#pragma once
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/mm_types.h"

// Posted to the engine's window when the take's writer has news for the window's thread (News).
constexpr UINT WM_TAKE_WRITER = WM_APP;

// The writes and syncs of one take, on a thread of its own, so that the window's thread never
// waits for the disk. The window's thread hands over the sound in blocks, in the order captured;
// the writer appends them to the take's file, and whenever a block asks for it (about once a
// second, and while paused) puts the header for the sound written, and that sound, on the disk
// itself. A file that holds fileLimit bytes of sound is finished (its final header on the disk,
// closed) and the rest goes on in the next file the window's thread hands over; one that cannot
// be written or synced takes nothing more. What the window's thread must know is posted to its
// window as WM_TAKE_WRITER and taken with TakeNews. Every call but the constructor's thread's
// work is made on the window's thread.
class TakeWriter {
 public:
  using Block = std::vector<char>;

  struct News {
    // A write, sync or close failed (errno in error, 0 when the system gave none); the file holds
    // fileBytes of sound, and nothing more is written.
    bool failed = false;
    int error = 0;
    uint32_t fileBytes = 0;
    // The file is full and finished: the take waits for GoOnIn.
    bool wantsNextFile = false;
  };

  // file is open at its end, just after its header; the writer owns it from here.
  TakeWriter(std::FILE* file, int channels, int bits, int rate, uint32_t fileLimit, HWND window);
  ~TakeWriter();
  TakeWriter(const TakeWriter&) = delete;
  TakeWriter& operator=(const TakeWriter&) = delete;

  // Hands block over (putOnDisk: and has everything handed over put on the disk) and returns an
  // empty block, one the writer is done with when there is one, to fill next.
  Block Queue(Block block, bool putOnDisk);
  // What happened since the last call.
  News TakeNews();
  // The answer to wantsNextFile: the file for the rest of the take, open at its end, or null when
  // there is none (the rest is not written).
  void GoOnIn(std::FILE* next);
  // Writes everything handed over, the final header, puts the file on the disk and closes it:
  // 0, or the errno of the first of these steps that failed. Meanwhile news is handed to
  // takeNews, on this thread, as it comes. Nothing is handed over after it.
  int Finish(const std::function<void()>& takeNews);

 private:
  void Run();
  void Append(const char* data, size_t bytes);
  bool GoOnInNextFile();
  void PutOnDisk();
  int SyncHeaderAndSound();
  int CloseFile();
  void Fail(int error);
  // With mutex_ held: the window's thread learns of it.
  void Tell(std::unique_lock<std::mutex>& lock);

  // The writer's thread only, once it runs.
  std::FILE* file_;
  const int channels_, bits_, rate_;
  const uint32_t fileLimit_;
  const HWND window_;
  uint32_t fileBytes_ = 0;  // sound written to file_
  bool unsynced_ = false;   // written to file_ since its header and sound were last put on the disk
  bool stopped_ = false;    // nothing more is written
  std::vector<Block> writing_;

  std::mutex mutex_;
  std::condition_variable work_;     // to the writer: blocks to put on the disk, or the finish
  std::condition_variable changed_;  // to the window's thread and back: news, an answer, the end
  std::vector<Block> queued_;
  std::vector<Block> spare_;
  bool putWanted_ = false;
  bool finishing_ = false;
  bool ended_ = false;
  int finishError_ = 0;
  News news_;
  bool newsWaiting_ = false;
  bool answered_ = false;
  std::FILE* nextFile_ = nullptr;

  std::thread thread_;  // last: it starts once everything above is there
};
