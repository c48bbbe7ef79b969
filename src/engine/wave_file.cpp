#include "engine/wave_file.h"

#include <cstdio>

#include "core/wav_header.h"

bool CreateWaveFile(int channels, int bits, int rate, const std::string& fileName) {
  const WaveHeader header = BuildWaveHeader(channels, bits, rate, 0);
  std::FILE* file = std::fopen(fileName.c_str(), "w+b");
  if (!file) return false;
  std::fwrite(header.data(), 1, header.size(), file);
  std::fclose(file);
  return true;
}
