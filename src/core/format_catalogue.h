#pragma once
#include <cstdint>
#include <string>

// The twenty recording formats, each named by one bit of a device's capability mask.
// A format flag is exactly one of those bits; 0 means none chosen yet.
constexpr int kFormatCount = 20;
constexpr uint32_t kFormatFlag4M16 = 0x400;  // 44.1 kHz 16-bit mono
constexpr uint32_t kFormatFlag4S16 = 0x800;  // 44.1 kHz 16-bit stereo
constexpr uint32_t kAllFormatFlags = (1u << kFormatCount) - 1;

struct FormatEntry {
  uint32_t flag;
  int channels;
  int bitsPerSample;
  int sampleRate;
  const char* name;
};

// Catalogue row i (0..19) in list order; row i has flag 1 << i.
const FormatEntry& FormatAt(int index);

// Writes all three outputs always; anything outside the catalogue decodes as 44.1 kHz 16-bit stereo.
void DecodeFormatFlag(uint32_t flag, int& channels, int& bitsPerSample, int& sampleRate);
std::string FormatFlagName(uint32_t flag);
// "10.094 MB/min": exactly three decimals after a decimal point, in every locale.
std::string FormatByteRate(int channels, int bitsPerSample, int sampleRate);
uint32_t BestFormatFlag(uint32_t formats);

// The main window's three format labels.
std::string ChannelsText(int channels);
std::string SampleBitText(int bitsPerSample);
std::string SampleRateText(int sampleRate);
