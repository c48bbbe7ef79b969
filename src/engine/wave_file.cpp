#include "engine/wave_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "core/wav_header.h"
#include "platform/log.h"

bool CreateWaveFile(int channels, int bits, int rate, const std::string& fileName, bool* nameTaken) {
  const WaveHeader header = BuildWaveHeader(channels, bits, rate, 0);
  errno = 0;
  std::FILE* file = std::fopen(fileName.c_str(), "w+bx");  // exclusive: made here, or not at all
  const bool taken = !file && errno == EEXIST;
  if (nameTaken) *nameTaken = taken;
  if (!file) {
    const int error = errno;
    // A name another file holds is no failure: the caller tries the next.
    if (!taken) LogFailure(LogLayer::kEngine, error, "Can't make " + fileName);
    return false;
  }
  const bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
  // A full disk often tells only when the header is flushed, at the close.
  if (std::fclose(file) == 0 && written) return true;
  const int error = errno ? errno : EIO;
  LogFailure(LogLayer::kEngine, error, "Can't write the header of " + fileName);
  std::error_code ignored;  // without its header the file is no recording
  std::filesystem::remove(fileName, ignored);
  return false;
}
