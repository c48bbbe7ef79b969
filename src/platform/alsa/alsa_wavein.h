#pragma once
#include <vector>

#include "platform/alsa/alsa_devices.h"
#include "platform/wavein.h"

// Wave-in on ALSA.
class AlsaWaveIn final : public WaveInDriver {
 public:
  explicit AlsaWaveIn(std::vector<AlsaCaptureDevice> devices);

  UINT GetNumDevs() override;
  MMRESULT GetDevCaps(UINT deviceId, WAVEINCAPSA* caps, UINT size) override;
  MMRESULT Open(HWAVEIN* handle, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                DWORD_PTR instance, DWORD flags) override;
  MMRESULT PrepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size) override;
  MMRESULT UnprepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size) override;
  MMRESULT AddBuffer(HWAVEIN handle, WAVEHDR* header, UINT size) override;
  MMRESULT Start(HWAVEIN handle) override;
  MMRESULT Stop(HWAVEIN handle) override;
  MMRESULT Reset(HWAVEIN handle) override;
  MMRESULT Close(HWAVEIN handle) override;
  MMRESULT GetPosition(HWAVEIN handle, MMTIME* time, UINT size) override;
  MMRESULT GetErrorText(MMRESULT error, char* text, UINT size) override;

 private:
  std::vector<AlsaCaptureDevice> devices_;
};
