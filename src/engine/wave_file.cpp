#include "engine/wave_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "core/wav_header.h"

bool CreateWaveFile(int channels, int bits, int rate, const std::string& fileName, bool* nameTaken) {
  const WaveHeader header = BuildWaveHeader(channels, bits, rate, 0);
  errno = 0;
  std::FILE* file = std::fopen(fileName.c_str(), "w+bx");  // exclusive: made here, or not at all
  if (nameTaken) *nameTaken = !file && errno == EEXIST;
  if (!file) return false;
  const bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
  // A full disk often tells only when the header is flushed, at the close.
  if (std::fclose(file) == 0 && written) return true;
  std::error_code ignored;  // without its header the file is no recording
  std::filesystem::remove(fileName, ignored);
  return false;
}
