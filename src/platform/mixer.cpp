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

MMRESULT mixerGetDevCapsA(UINT mixerId, MIXERCAPSA* caps, UINT size) {
  MixerDriver* driver = installed;
  return driver ? driver->GetDevCaps(mixerId, caps, size) : MMSYSERR_NODRIVER;
}
