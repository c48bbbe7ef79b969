/*
 * Gives one mixer per detected capture device, named after it, each with a single destination.
 */
#include "platform/alsa/alsa_mixer.h"

#include <cstring>

AlsaMixer::AlsaMixer(std::vector<AlsaCaptureDevice> devices) : devices_(std::move(devices)) {}

UINT AlsaMixer::GetNumDevs() { return static_cast<UINT>(devices_.size()); }

MMRESULT AlsaMixer::GetDevCaps(UINT mixerId, MIXERCAPSA* caps, UINT size) {
  if (!caps || size < sizeof(MIXERCAPSA)) return MMSYSERR_INVALPARAM;
  if (mixerId >= devices_.size()) return MMSYSERR_BADDEVICEID;
  std::memset(caps, 0, sizeof *caps);
  // The memset leaves the last byte zero and strncpy stops before it, so a long name is cut and
  // still ends in a null.
  std::strncpy(caps->szPname, devices_[mixerId].name.c_str(), sizeof caps->szPname - 1);
  caps->cDestinations = 1;
  return MMSYSERR_NOERROR;
}
