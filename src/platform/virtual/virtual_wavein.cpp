/*
 * Reports the test's devices as wave-in capabilities; every capture call defined here answers
 * MMSYSERR_NOTSUPPORTED.
 */
#include "platform/virtual/virtual_wavein.h"

#include <cstring>

UINT VirtualWaveIn::GetNumDevs() { return static_cast<UINT>(devices.size()); }

// Checks run in order: a missing or short record gives INVALPARAM before an unknown id, and
// capsFail is only consulted for a known id.
MMRESULT VirtualWaveIn::GetDevCaps(UINT deviceId, WAVEINCAPSA* caps, UINT size) {
  if (!caps || size < sizeof(WAVEINCAPSA)) return MMSYSERR_INVALPARAM;
  if (deviceId >= devices.size()) return MMSYSERR_BADDEVICEID;
  const Device& device = devices[deviceId];
  if (device.capsFail) return MMSYSERR_ERROR;
  // Zeroing first leaves the manufacturer, product and driver version at 0 and keeps szPname
  // terminated, since strncpy copies at most 31 bytes.
  std::memset(caps, 0, sizeof *caps);
  std::strncpy(caps->szPname, device.name.c_str(), sizeof caps->szPname - 1);
  caps->dwFormats = device.formats;
  // Every virtual device reports two channels, whatever its format mask.
  caps->wChannels = 2;
  return MMSYSERR_NOERROR;
}

// Capture itself arrives with the capture engine.
MMRESULT VirtualWaveIn::Open(HWAVEIN*, UINT, const WAVEFORMATEX*, DWORD_PTR, DWORD_PTR, DWORD) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT VirtualWaveIn::PrepareHeader(HWAVEIN, WAVEHDR*, UINT) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT VirtualWaveIn::UnprepareHeader(HWAVEIN, WAVEHDR*, UINT) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT VirtualWaveIn::AddBuffer(HWAVEIN, WAVEHDR*, UINT) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT VirtualWaveIn::Start(HWAVEIN) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT VirtualWaveIn::Stop(HWAVEIN) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT VirtualWaveIn::Reset(HWAVEIN) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT VirtualWaveIn::Close(HWAVEIN) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT VirtualWaveIn::GetPosition(HWAVEIN, MMTIME*, UINT) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT VirtualWaveIn::GetErrorText(MMRESULT, char*, UINT) { return MMSYSERR_NOTSUPPORTED; }
