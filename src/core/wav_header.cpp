/*
 * Writes the canonical PCM WAV header field by field into a zeroed array, and derives the format's
 * byte rate, frame size and whole-second length. The header and the device's format record use the
 * same two products.
 */
#include "core/wav_header.h"

#include <algorithm>
#include <cstring>

namespace {
// Stores the low 16 bits, low byte first.
void Put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

// A 32-bit value is stored as two 16-bit halves, low half first.
void Put32(uint8_t* at, uint32_t value) {
  Put16(at, value);
  Put16(at + 2, value >> 16);
}
}  // namespace

int32_t BytesPerSecond(int32_t channels, int32_t bits, int32_t rate) {
  // Unsigned arithmetic wraps like the 32-bit product it stands for, without signed overflow.
  return static_cast<int32_t>(static_cast<uint32_t>(channels) * static_cast<uint32_t>(rate) *
                              static_cast<uint32_t>(bits / 8));
}

// For example, 16-bit stereo gives 2 × 2 = 4 bytes per frame, and 12 bits count as 1 byte.
int32_t BlockAlign(int32_t channels, int32_t bits) {
  return static_cast<int32_t>(static_cast<uint32_t>(bits / 8) * static_cast<uint32_t>(channels));
}

WaveHeader BuildWaveHeader(int32_t channels, int32_t bits, int32_t rate, uint32_t dataSize) {
  WaveHeader header{};
  uint8_t* at = header.data();
  std::memcpy(at + 0, "RIFF", 4);
  // The RIFF size counts everything after its own 8 bytes: the 36 header bytes that follow, plus
  // the data.
  Put32(at + 4, dataSize + 36);
  std::memcpy(at + 8, "WAVE", 4);
  std::memcpy(at + 12, "fmt ", 4);
  Put32(at + 16, 16);
  // The "fmt " chunk is 16 bytes long, and format tag 1 marks integer PCM.
  Put16(at + 20, 1);
  Put16(at + 22, static_cast<uint32_t>(channels));
  Put32(at + 24, static_cast<uint32_t>(rate));
  Put32(at + 28, static_cast<uint32_t>(BytesPerSecond(channels, bits, rate)));
  Put16(at + 32, static_cast<uint32_t>(BlockAlign(channels, bits)));
  Put16(at + 34, static_cast<uint32_t>(bits));
  std::memcpy(at + 36, "data", 4);
  Put32(at + 40, dataSize);
  return header;
}

int32_t WholeSecondsOfData(uint64_t dataSize, int32_t bytesPerSecond) {
  if (bytesPerSecond <= 0) return 0;
  // The division comes before the multiplication, so a partial second is dropped: 176399 bytes at
  // 176400 per second give 0 ms, and 352800 give 2000.
  const uint64_t milliseconds = dataSize / static_cast<uint64_t>(bytesPerSecond) * 1000;
  return static_cast<int32_t>(std::min<uint64_t>(milliseconds, INT32_MAX));
}
