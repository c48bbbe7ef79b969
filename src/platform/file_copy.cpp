#include "platform/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sibling_file.h"

namespace {
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool CopyContents(int from, int to) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteAll(to, buffer.data(), static_cast<size_t>(got))) return false;
  }
}
}  // namespace

BOOL CopyFileA(const char* existingFileName, const char* newFileName, BOOL failIfExists) {
  const int from = open(existingFileName, O_RDONLY | O_CLOEXEC);
  if (from < 0) return 0;
  struct stat source {};
  struct stat target {};
  fstat(from, &source);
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
    close(from);
    return 0;
  }
  fchmod(to, source.st_mode & 0777);
  bool copied = CopyContents(from, to);
  copied = (fsync(to) == 0) && copied;
  copied = (close(to) == 0) && copied;
  close(from);
  if (copied && rename(temporary.c_str(), newFileName) == 0) return 1;
  unlink(temporary.c_str());
  return 0;
}
