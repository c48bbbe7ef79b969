#pragma once
#include <array>
#include <cstdint>

// The 44-byte header of a canonical PCM WAV file: RIFF head, a 16-byte "fmt " chunk and the head
// of the "data" chunk, little-endian, the sample bytes following directly.
constexpr int kWaveHeaderSize = 44;
using WaveHeader = std::array<uint8_t, kWaveHeaderSize>;

// Format arithmetic shared by the header and the device's format record: bits ÷ 8 truncates,
// the products are 32-bit.
int32_t BytesPerSecond(int32_t channels, int32_t bits, int32_t rate);
int32_t BlockAlign(int32_t channels, int32_t bits);

// Channels, bits and rate travel as 32-bit values; the 2-byte fields take their low 16 bits.
WaveHeader BuildWaveHeader(int32_t channels, int32_t bits, int32_t rate, uint32_t dataSize);

// The most sample bytes a file can hold while its RIFF size (data size + 36) still fits 32 bits.
constexpr uint32_t kMaxWaveDataSize = UINT32_MAX - (kWaveHeaderSize - 8);

// Whole seconds of dataSize bytes, in milliseconds; 0 when the format has no byte rate, and the
// result saturates at INT32_MAX.
int32_t WholeSecondsOfData(uint64_t dataSize, int32_t bytesPerSecond);
