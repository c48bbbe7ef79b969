/*
 * Copies a file by writing its bytes into a new file beside the target, syncing it, then renaming
 * it over the target, so a failure leaves the target as it was. WriteAll and CopyContents move the
 * bytes in 64 KiB chunks, retrying calls cut short by a signal, and hand back errno. CopyFailed
 * logs the failure and yields false.
 */
#include "platform/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/sibling_file.h"

namespace {
// 0, or the errno of the failure.
int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    // A short write only advances the loop; a write of zero bytes would never end it, so it counts
    // as EIO.
    if (written == 0) return EIO;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

// 0, or the errno of the read or write that failed.
int CopyContents(int from, int to) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    if (const int error = WriteAll(to, buffer.data(), static_cast<size_t>(got))) return error;
  }
}

BOOL CopyFailed(int error, const char* existingFileName, const char* newFileName) {
  LogFailure(LogLayer::kPlatform, error, std::string("Can't copy ") + existingFileName + " to " + newFileName);
  return 0;
}
}  // namespace

BOOL CopyFileA(const char* existingFileName, const char* newFileName, BOOL failIfExists) {
  const int from = open(existingFileName, O_RDONLY | O_CLOEXEC);
  if (from < 0) return CopyFailed(errno, existingFileName, newFileName);
  struct stat source {};
  struct stat target {};
  fstat(from, &source);
  // The same device and inode mean the target is the source itself, so nothing is copied; that
  // succeeds only when failIfExists is false.
  if (stat(newFileName, &target) == 0) {
    if (source.st_dev == target.st_dev && source.st_ino == target.st_ino) {
      close(from);
      return !failIfExists;
    }
    if (failIfExists) {
      close(from);
      return 0;
    }
  }
  std::string temporary;
  const int to = CreateSiblingFile(newFileName, 0600, temporary);
  if (to < 0) {
    const int error = errno;
    close(from);
    return CopyFailed(error, existingFileName, newFileName);
  }
  // The temporary file is made with 0600 and takes the source's permission bits before the rename
  // puts it in the target's place.
  fchmod(to, source.st_mode & 0777);
  int error = CopyContents(from, to);
  // Only the first error is kept; a later failing sync or close does not replace it.
  if (fsync(to) != 0 && !error) error = errno;
  if (close(to) != 0 && !error) error = errno;
  close(from);
  // The rename runs only after a complete, synced copy, so an existing target is replaced whole or
  // not at all.
  if (!error && rename(temporary.c_str(), newFileName) != 0) error = errno;
  if (!error) return 1;
  unlink(temporary.c_str());
  return CopyFailed(error, existingFileName, newFileName);
}
