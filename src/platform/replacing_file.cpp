#include "platform/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/log.h"
#include "platform/sibling_file.h"

namespace {
// Where a write to the destination would land: through a link to its target.
std::string Resolved(const std::string& destination) {
  char target[PATH_MAX];
  struct stat link {};
  if (lstat(destination.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && realpath(destination.c_str(), target))
    return target;
  return destination;
}
}  // namespace

TReplacingFile::TReplacingFile(const std::string& destination) : target_(Resolved(destination)) {
  struct stat existing {};
  const bool replacing = stat(target_.c_str(), &existing) == 0;
  if (replacing && (!S_ISREG(existing.st_mode) || access(target_.c_str(), W_OK) != 0)) {
    LogWarning(LogLayer::kPlatform, "Can't replace " + target_ + ": not a file that may be written");
    return;
  }
  // The mode a new file gets; umask applies, as to any file the encoder would make.
  const int fd = CreateSiblingFile(target_, 0666, path_);
  if (fd < 0) {
    const int error = errno;
    LogFailure(LogLayer::kPlatform, error, "Can't make a file beside " + target_);
    return;
  }
  if (replacing) fchmod(fd, existing.st_mode & 07777);
  close(fd);
}

TReplacingFile::~TReplacingFile() {
  if (Made() && !replaced_) unlink(path_.c_str());
}

bool TReplacingFile::Written() const {
  struct stat written {};
  return Made() && lstat(path_.c_str(), &written) == 0 && S_ISREG(written.st_mode) && written.st_size > 0;
}

bool TReplacingFile::Replace() {
  if (!Made() || replaced_) return replaced_;
  // On the disk before its name is: a power cut must not leave an empty file in the old one's place.
  const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    if (fsync(fd) != 0) error = errno;
    close(fd);
  }
  if (!error && rename(path_.c_str(), target_.c_str()) != 0) error = errno;
  if (error) LogFailure(LogLayer::kPlatform, error, "Can't put " + path_ + " in the place of " + target_);
  replaced_ = !error;
  return replaced_;
}
