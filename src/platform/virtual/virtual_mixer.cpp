/*
 * Answers the mixer queries from the devices a test filled in: the count is the vector's size, and
 * each mixer reports its name and one destination.
 */
#include "platform/virtual/virtual_mixer.h"

#include <cstring>

UINT VirtualMixer::GetNumDevs() { return static_cast<UINT>(devices.size()); }

MMRESULT VirtualMixer::GetDevCaps(UINT mixerId, MIXERCAPSA* caps, UINT size) {
  if (!caps || size < sizeof(MIXERCAPSA)) return MMSYSERR_INVALPARAM;
  if (mixerId >= devices.size()) return MMSYSERR_BADDEVICEID;
  if (devices[mixerId].capsFail) return MMSYSERR_ERROR;
  std::memset(caps, 0, sizeof *caps);
  // The memset before it keeps the last byte of szPname zero.
  std::strncpy(caps->szPname, devices[mixerId].name.c_str(), sizeof caps->szPname - 1);
  caps->cDestinations = 1;
  return MMSYSERR_NOERROR;
}
