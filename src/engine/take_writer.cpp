#include "engine/take_writer.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "core/wav_header.h"
#include "platform/file_sync.h"

TakeWriter::TakeWriter(std::FILE* file, int channels, int bits, int rate, uint32_t fileLimit, FailedCall failed,
                       NextFileCall nextFile)
    : file_(file), channels_(channels), bits_(bits), rate_(rate), fileLimit_(fileLimit), failed_(std::move(failed)),
      nextFile_(std::move(nextFile)) {
  Start();
}

TakeWriter::~TakeWriter() { Finish(); }

TakeWriter::Block TakeWriter::Queue(Block block, bool putOnDisk) {
  std::lock_guard lock(mutex_);
  // Each block is written as it comes, so that a crash of the program loses no more than the
  // block being gathered; only the sync waits for its second.
  if (!block.empty()) queued_.push_back(std::move(block));
  putWanted_ = putWanted_ || putOnDisk;
  work_.notify_one();
  if (spare_.empty()) return {};
  Block next = std::move(spare_.back());
  spare_.pop_back();
  return next;
}

int TakeWriter::Finish() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
    work_.notify_one();
  }
  WaitFor();
  std::lock_guard lock(mutex_);
  return finishError_;
}

void TakeWriter::Execute() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return !queued_.empty() || putWanted_ || finishing_; });
    const bool finishing = finishing_;
    const bool put = std::exchange(putWanted_, false);
    std::swap(queued_, writing_);
    lock.unlock();
    // What came since the last time is written in one go and put on the disk once: a disk slower
    // to sync than the sound comes syncs as often as it can, not once for every second behind.
    for (const Block& block : writing_) Append(block.data(), block.size());
    int error = 0;
    if (finishing)
      error = CloseFile();
    else if (put)
      PutOnDisk();
    lock.lock();
    for (Block& block : writing_) {
      block.clear();
      spare_.push_back(std::move(block));
    }
    writing_.clear();
    if (finishing) {
      finishError_ = error;
      return;
    }
  }
}

// Only sound that reached the file is counted, so its headers always match it. A file that
// fills up hands the rest on to the next.
void TakeWriter::Append(const char* data, size_t bytes) {
  while (bytes > 0 && !stopped_) {
    if (fileBytes_ == fileLimit_) {
      if (!GoOnInNextFile()) return;
      continue;
    }
    const size_t part = std::min<size_t>(bytes, fileLimit_ - fileBytes_);
    errno = 0;
    const size_t written = std::fwrite(data, 1, part, file_);
    fileBytes_ += static_cast<uint32_t>(written);
    unsynced_ = true;
    if (written < part) {
      Fail(errno);
      return;
    }
    data += part;
    bytes -= part;
  }
}

bool TakeWriter::GoOnInNextFile() {
  if (const int error = CloseFile()) {
    Fail(error);
    return false;
  }
  std::FILE* next = nullptr;
  Synchronize([this, &next] { next = nextFile_(); });
  file_ = next;
  if (!file_) {
    stopped_ = true;
    return false;
  }
  fileBytes_ = 0;
  return true;
}

// A take that cannot be put on the disk stores no more.
void TakeWriter::PutOnDisk() {
  if (!file_ || stopped_ || !unsynced_) return;
  if (const int error = SyncHeaderAndSound()) Fail(error);
}

// The header for the sound written, then both onto the disk itself, so that a power cut keeps
// the take up to here: 0, or the errno of the step that failed.
int TakeWriter::SyncHeaderAndSound() {
  const WaveHeader header = BuildWaveHeader(channels_, bits_, rate_, fileBytes_);
  errno = 0;
  const bool written = std::fseek(file_, 0, SEEK_SET) == 0 &&
                       std::fwrite(header.data(), 1, header.size(), file_) == header.size() &&
                       std::fseek(file_, 0, SEEK_END) == 0;
  const int error = written ? SyncToDisk(file_) : (errno ? errno : EIO);
  if (!error) unsynced_ = false;
  return error;
}

// The file's final header for what it holds (also after a failed write), on the disk, and the
// file closed: 0, or the errno of the first step that failed.
int TakeWriter::CloseFile() {
  if (!file_) return 0;
  int error = unsynced_ ? SyncHeaderAndSound() : 0;
  if (std::fclose(file_) != 0 && !error) error = errno;
  file_ = nullptr;
  return error;
}

void TakeWriter::Fail(int error) {
  stopped_ = true;
  const uint32_t kept = fileBytes_;
  Synchronize([this, error, kept] { failed_(error, kept); });
}
