// A disk slow to take what is written (a USB stick, a network share), for the benchmark of a take
// on one: loaded with LD_PRELOAD, it has every fdatasync wait the milliseconds in
// ORVELLIS_SLOW_SYNC_MS before the data go to the disk.
#include <dlfcn.h>

#include <cstdlib>
#include <ctime>

extern "C" int fdatasync(int fd) {
  if (const char* wait = std::getenv("ORVELLIS_SLOW_SYNC_MS")) {
    const long ms = std::atol(wait);
    const timespec pause{ms / 1000, ms % 1000 * 1000000};
    nanosleep(&pause, nullptr);
  }
  static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
  return real(fd);
}
