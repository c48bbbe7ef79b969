/*
 * Each function passes its arguments unchanged to the MixerDriver method of the same name through
 * one atomic slot, so a driver may be installed while other threads call in. The value each gives
 * as absent is what callers see with no driver installed, zero mixers from mixerGetNumDevs.
 */
#include "platform/mixer.h"

#include "platform/installed_driver.h"

namespace {
InstalledDriver<MixerDriver> installed;
}

void InstallMixerDriver(MixerDriver* driver) { installed.Install(driver); }

UINT mixerGetNumDevs() { return installed.Call(0, &MixerDriver::GetNumDevs); }
MMRESULT mixerGetDevCapsA(UINT mixerId, MIXERCAPSA* caps, UINT size) {
  return installed.Call(MMSYSERR_NODRIVER, &MixerDriver::GetDevCaps, mixerId, caps, size);
}
MMRESULT mixerGetLineInfoA(UINT mixerId, MIXERLINEA* line, DWORD flags) {
  return installed.Call(MMSYSERR_NODRIVER, &MixerDriver::GetLineInfo, mixerId, line, flags);
}
MMRESULT mixerGetLineControlsA(UINT mixerId, MIXERLINECONTROLSA* controls, DWORD flags) {
  return installed.Call(MMSYSERR_NODRIVER, &MixerDriver::GetLineControls, mixerId, controls, flags);
}
MMRESULT mixerGetControlDetailsA(UINT mixerId, MIXERCONTROLDETAILS* details, DWORD flags) {
  return installed.Call(MMSYSERR_NODRIVER, &MixerDriver::GetControlDetails, mixerId, details, flags);
}
MMRESULT mixerSetControlDetails(UINT mixerId, MIXERCONTROLDETAILS* details, DWORD flags) {
  return installed.Call(MMSYSERR_NODRIVER, &MixerDriver::SetControlDetails, mixerId, details, flags);
}
