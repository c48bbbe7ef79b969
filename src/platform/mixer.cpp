#include "platform/mixer.h"

#include <atomic>

namespace {
std::atomic<MixerDriver*> installed{nullptr};
}

void InstallMixerDriver(MixerDriver* driver) { installed = driver; }

UINT mixerGetNumDevs() {
  MixerDriver* driver = installed;
  return driver ? driver->GetNumDevs() : 0;
}

#define ORVELLIS_FORWARD(call)           \
  MixerDriver* driver = installed;       \
  if (!driver) return MMSYSERR_NODRIVER; \
  return driver->call

MMRESULT mixerGetDevCapsA(UINT mixerId, MIXERCAPSA* caps, UINT size) {
  ORVELLIS_FORWARD(GetDevCaps(mixerId, caps, size));
}
MMRESULT mixerGetLineInfoA(UINT mixerId, MIXERLINEA* line, DWORD flags) {
  ORVELLIS_FORWARD(GetLineInfo(mixerId, line, flags));
}
MMRESULT mixerGetLineControlsA(UINT mixerId, MIXERLINECONTROLSA* controls, DWORD flags) {
  ORVELLIS_FORWARD(GetLineControls(mixerId, controls, flags));
}
MMRESULT mixerGetControlDetailsA(UINT mixerId, MIXERCONTROLDETAILS* details, DWORD flags) {
  ORVELLIS_FORWARD(GetControlDetails(mixerId, details, flags));
}
MMRESULT mixerSetControlDetails(UINT mixerId, MIXERCONTROLDETAILS* details, DWORD flags) {
  ORVELLIS_FORWARD(SetControlDetails(mixerId, details, flags));
}
#undef ORVELLIS_FORWARD
