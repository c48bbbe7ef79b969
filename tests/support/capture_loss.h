#pragma once
#include <cstdint>

#include "platform/wavein.h"

// Bytes an open device of driver captured but could not hand over; 0 for a handle it does not know.
inline uint64_t LostBytes(WaveInDriver& driver, HWAVEIN handle) {
  CaptureLoss loss;
  return driver.GetLoss(handle, &loss) == MMSYSERR_NOERROR ? loss.bytes : 0;
}
