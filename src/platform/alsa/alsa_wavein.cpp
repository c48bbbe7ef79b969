#include "platform/alsa/alsa_wavein.h"

#include <cstring>

AlsaWaveIn::AlsaWaveIn(std::vector<AlsaCaptureDevice> devices) : devices_(std::move(devices)) {}

UINT AlsaWaveIn::GetNumDevs() { return static_cast<UINT>(devices_.size()); }

MMRESULT AlsaWaveIn::GetDevCaps(UINT deviceId, WAVEINCAPSA* caps, UINT size) {
  if (!caps || size < sizeof(WAVEINCAPSA)) return MMSYSERR_INVALPARAM;
  if (deviceId >= devices_.size()) return MMSYSERR_BADDEVICEID;
  const AlsaCaptureDevice& device = devices_[deviceId];
  std::memset(caps, 0, sizeof *caps);
  std::strncpy(caps->szPname, device.name.c_str(), sizeof caps->szPname - 1);
  caps->dwFormats = device.formats;
  caps->wChannels = 2;
  return MMSYSERR_NOERROR;
}

// Capture itself arrives with the capture engine.
MMRESULT AlsaWaveIn::Open(HWAVEIN*, UINT, const WAVEFORMATEX*, DWORD_PTR, DWORD_PTR, DWORD) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT AlsaWaveIn::PrepareHeader(HWAVEIN, WAVEHDR*, UINT) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT AlsaWaveIn::UnprepareHeader(HWAVEIN, WAVEHDR*, UINT) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT AlsaWaveIn::AddBuffer(HWAVEIN, WAVEHDR*, UINT) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT AlsaWaveIn::Start(HWAVEIN) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT AlsaWaveIn::Stop(HWAVEIN) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT AlsaWaveIn::Reset(HWAVEIN) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT AlsaWaveIn::Close(HWAVEIN) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT AlsaWaveIn::GetPosition(HWAVEIN, MMTIME*, UINT) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT AlsaWaveIn::GetErrorText(MMRESULT, char*, UINT) { return MMSYSERR_NOTSUPPORTED; }
