/*
 * Empties the stdio buffer, then fdatasync; EINVAL, a file that cannot be synced, counts as
 * success.
 */
#include "platform/file_sync.h"

#include <unistd.h>

#include <cerrno>

int SyncToDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return errno;
  if (fdatasync(fileno(file)) == 0 || errno == EINVAL) return 0;
  return errno;
}
