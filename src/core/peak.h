#pragma once
#include <cstddef>
#include <cstdint>

// The level of one captured buffer, from its first 100 bytes (8-bit) or samples (16-bit) only.
// 8-bit: the largest unsigned byte above the midpoint 128, 0..127. 16-bit: the largest sample
// with negatives folded to their complement (-1 to 0, -32768 to 32767), 0..32767. Any width other
// than 8 is read as 16-bit little-endian; a trailing odd byte is ignored.
constexpr size_t kPeakWindow = 100;
int32_t MeasurePeak(const uint8_t* data, size_t bytes, int32_t bitsPerSample);
