#pragma once
#include <string>
#include <vector>

#include "platform/wavein.h"

// Wave-in on the virtual sound card: a test chooses the devices and what each call answers.
class VirtualWaveIn final : public WaveInDriver {
 public:
  struct Device {
    std::string name;
    DWORD formats = 0;
    bool capsFail = false;  // waveInGetDevCapsA answers MMSYSERR_ERROR for this device
  };
  std::vector<Device> devices;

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
};
