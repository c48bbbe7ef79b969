#include "engine/wave_file.h"

#include <cstdio>
#include <filesystem>

#include "core/wav_header.h"

bool CreateWaveFile(int channels, int bits, int rate, const std::string& fileName) {
  const WaveHeader header = BuildWaveHeader(channels, bits, rate, 0);
  std::FILE* file = std::fopen(fileName.c_str(), "w+b");
  if (!file) return false;
  const bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
  // A full disk often tells only when the header is flushed, at the close.
  if (std::fclose(file) == 0 && written) return true;
  // Without its header the file is no recording. Only a plain file goes: a device named as the
  // file stays.
  std::error_code ignored;
  if (std::filesystem::is_regular_file(fileName, ignored)) std::filesystem::remove(fileName, ignored);
  return false;
}
