/*
 * Holds the twenty formats a capability mask can name, and answers for one flag or a whole mask:
 * channels, sample size and rate, name, data rate, and the one to prefer. Lookups match a single
 * flag exactly; DecodeFormatFlag falls back to 44.1 kHz 16-bit stereo.
 */
#include "core/format_catalogue.h"

#include <array>
#include <charconv>

namespace {
constexpr std::array<FormatEntry, kFormatCount> kCatalogue{{
    {0x1, 1, 8, 11025, "11.025 kHz, 8 bit, mono"},
    {0x2, 2, 8, 11025, "11.025 kHz, 8 bit, stereo"},
    {0x4, 1, 16, 11025, "11.025 kHz, 16 bit, mono"},
    {0x8, 2, 16, 11025, "11.025 kHz, 16 bit, stereo"},
    {0x10, 1, 8, 22050, "22.050 kHz, 8 bit, mono"},
    {0x20, 2, 8, 22050, "22.050 kHz, 8 bit, stereo"},
    {0x40, 1, 16, 22050, "22.050 kHz, 16 bit, mono"},
    {0x80, 2, 16, 22050, "22.050 kHz, 16 bit, stereo"},
    {0x100, 1, 8, 44100, "44.100 kHz, 8 bit, mono"},
    {0x200, 2, 8, 44100, "44.100 kHz, 8 bit, stereo"},
    {0x400, 1, 16, 44100, "44.100 kHz, 16 bit, mono"},
    {0x800, 2, 16, 44100, "44.100 kHz, 16 bit, stereo"},
    {0x1000, 1, 8, 48000, "48.000 kHz, 8 bit, mono"},
    {0x2000, 2, 8, 48000, "48.000 kHz, 8 bit, stereo"},
    {0x4000, 1, 16, 48000, "48.000 kHz, 16 bit, mono"},
    {0x8000, 2, 16, 48000, "48.000 kHz, 16 bit, stereo"},
    {0x10000, 1, 8, 96000, "96.000 kHz, 8 bit, mono"},
    {0x20000, 2, 8, 96000, "96.000 kHz, 8 bit, stereo"},
    {0x40000, 1, 16, 96000, "96.000 kHz, 16 bit, mono"},
    {0x80000, 2, 16, 96000, "96.000 kHz, 16 bit, stereo"},
}};

// Exact match only, so 0 or a mask with two bits set finds nothing.
const FormatEntry* Find(uint32_t flag) {
  for (const FormatEntry& entry : kCatalogue)
    if (entry.flag == flag) return &entry;
  return nullptr;
}
}  // namespace

// at() throws std::out_of_range for an index outside 0..19.
const FormatEntry& FormatAt(int index) { return kCatalogue.at(static_cast<size_t>(index)); }

void DecodeFormatFlag(uint32_t flag, int& channels, int& bitsPerSample, int& sampleRate) {
  const FormatEntry* entry = Find(flag);
  if (!entry) entry = Find(kFormatFlag4S16);
  channels = entry->channels;
  bitsPerSample = entry->bitsPerSample;
  sampleRate = entry->sampleRate;
}

std::string FormatFlagName(uint32_t flag) {
  const FormatEntry* entry = Find(flag);
  return entry ? entry->name : "Unknown";
}

std::string FormatByteRate(int channels, int bitsPerSample, int sampleRate) {
  // Whole bytes per minute first, then one division: every catalogue value comes out exact.
  const int32_t bytesPerMinute = channels * sampleRate * bitsPerSample / 8 * 60;
  // Rounded as printf's "%.3f" does, but with a decimal point whatever the C library's locale.
  char digits[64];
  // For 44.1 kHz 16-bit stereo, 2 × 44100 × 16 / 8 × 60 = 10584000 bytes, and 10584000 / 1048576 ≈
  // 10.0937, written as 10.094.
  const auto written = std::to_chars(digits, digits + sizeof digits, bytesPerMinute / 1048576.0,
                                     std::chars_format::fixed, 3);
  return std::string(digits, written.ptr) + " MB/min";
}

uint32_t BestFormatFlag(uint32_t formats) {
  // The 44.1 kHz 16-bit mono bit picks stereo at the same rate and size, whether or not the stereo
  // bit is set.
  if (formats & kFormatFlag4M16) return kFormatFlag4S16;
  // Otherwise the highest set bit among the twenty wins, so mask 0x1001 gives 0x1000; bits above
  // them are never looked at, and an empty mask gives 0.
  for (uint32_t bit = 0x80000; bit != 0; bit >>= 1)
    if (formats & bit) return bit;
  return 0;
}

// Any count other than 1 reads as Stereo.
std::string ChannelsText(int channels) { return channels == 1 ? "Mono" : "Stereo"; }
std::string SampleBitText(int bitsPerSample) { return std::to_string(bitsPerSample) + "-bit"; }
std::string SampleRateText(int sampleRate) { return std::to_string(sampleRate) + "Hz"; }
