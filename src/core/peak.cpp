/*
 * Scans the start of one captured buffer for its loudest sample.
 */
#include "core/peak.h"

#include <algorithm>

int32_t MeasurePeak(const uint8_t* data, size_t bytes, int32_t bitsPerSample) {
  int32_t peak = 0;
  if (bitsPerSample == 8) {
    const size_t count = std::min(bytes, kPeakWindow);
    // data[i] - 128 is negative below the midpoint, so such bytes never raise the peak above its
    // start of 0.
    for (size_t i = 0; i < count; ++i) peak = std::max(peak, data[i] - 128);
    return peak;
  }
  const size_t count = std::min(bytes / 2, kPeakWindow);
  for (size_t i = 0; i < count; ++i) {
    // The low byte comes first, and the cast to int16_t turns values above 32767 into negative
    // samples.
    const auto sample = static_cast<int16_t>(data[2 * i] | data[2 * i + 1] << 8);
    peak = std::max<int32_t>(peak, sample >= 0 ? sample : ~sample);
  }
  return peak;
}
