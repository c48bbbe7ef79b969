// A disk slow to make new recordings, for tests of two programs racing for one name: loaded with
// LD_PRELOAD, it has every fopen that creates a file named "Untitled..." wait the milliseconds in
// ORVELLIS_SLOW_CREATE_MS before the file is made.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
using Open = FILE* (*)(const char*, const char*);

FILE* SlowOpen(const char* symbol, const char* path, const char* mode) {
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  const char* wait = std::getenv("ORVELLIS_SLOW_CREATE_MS");
  if (wait && mode[0] == 'w' && std::strncmp(name, "Untitled", 8) == 0) {
    const long ms = std::atol(wait);
    const timespec pause{ms / 1000, ms % 1000 * 1000000};
    nanosleep(&pause, nullptr);
  }
  return reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol))(path, mode);
}
}  // namespace

extern "C" FILE* fopen(const char* path, const char* mode) { return SlowOpen("fopen", path, mode); }
extern "C" FILE* fopen64(const char* path, const char* mode) { return SlowOpen("fopen64", path, mode); }
