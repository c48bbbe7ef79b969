/*
 * Replaces fdatasync for the whole program: syncs of the file a live WatchedDisk names can fail or
 * wait, and each one not failed records the file's size and header value before the real call. One
 * global watch behind a mutex holds all state.
 */
#include "support/watched_disk.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <mutex>
#include <string>
#include <thread>

namespace {
struct Watch {
  std::string path;
  int error = 0;
  std::chrono::milliseconds delay{0};
  DiskSyncs syncs;
};
std::mutex watchMutex;
Watch watch;

std::string PathOf(int fd) {
  char target[PATH_MAX];
  // readlink writes no terminating null, hence the explicit length; a failure gives an empty path.
  const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
  return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}
}  // namespace

WatchedDisk::WatchedDisk(const QString& path) {
  std::lock_guard lock(watchMutex);
  watch = {};
  watch.path = QFileInfo(path).absoluteFilePath().toStdString();
}

WatchedDisk::~WatchedDisk() {
  std::lock_guard lock(watchMutex);
  watch = {};
}

void WatchedDisk::FailSyncs(int error) {
  std::lock_guard lock(watchMutex);
  watch.error = error;
}

void WatchedDisk::DelaySyncs(std::chrono::milliseconds delay) {
  std::lock_guard lock(watchMutex);
  watch.delay = delay;
}

DiskSyncs WatchedDisk::Syncs() const {
  std::lock_guard lock(watchMutex);
  return watch.syncs;
}

extern "C" int fdatasync(int fd) {
  std::unique_lock lock(watchMutex);
  if (!watch.path.empty() && PathOf(fd) == watch.path) {
    if (watch.error) {
      // A failed sync returns without calling the real fdatasync and is not counted.
      errno = watch.error;
      return -1;
    }
    // What this sync puts on the disk.
    struct stat status {};
    fstat(fd, &status);
    quint32 headerCount = 0;
    // The 32-bit value at byte 40 is read as the header's data size; a short read counts as zero.
    if (pread(fd, &headerCount, 4, 40) != 4) headerCount = 0;
    const auto delay = watch.delay;
    // The lock is released during the delay so Syncs and the setters on other threads are not held
    // up by it.
    lock.unlock();
    std::this_thread::sleep_for(delay);
    lock.lock();
    watch.syncs = {watch.syncs.count + 1, status.st_size, headerCount};
  }
  lock.unlock();
  static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
  return real(fd);
}
