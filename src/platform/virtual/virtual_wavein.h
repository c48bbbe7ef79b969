#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/wavein_sessions.h"

// Wave-in on the virtual sound card: a test chooses the devices, the bytes each device captures,
// when time passes, and which calls fail.
class VirtualWaveIn final : public WaveInSessions {
 public:
  // The byte a device captures at this offset of its stream (offsets run on across pauses and
  // restart at 0 for every open). None: silence of the opened format.
  using SampleGenerator = std::function<uint8_t(uint64_t offset)>;

  struct Device {
    std::string name;
    DWORD formats = 0;
    bool capsFail = false;  // waveInGetDevCapsA answers MMSYSERR_ERROR for this device
    SampleGenerator samples;
  };
  std::vector<Device> devices;

  using WaveInSessions::Call;
  // After `after` more successes, every call of this kind fails with code; NOERROR clears it.
  void Fail(Call call, MMRESULT code, int after = 0);
  // 0: the position is given in the unit asked for; else always in this unit (TIME_MS, ...).
  UINT positionType = 0;

  // Time passes for every started device: each captures the frames of ms milliseconds, which fill
  // its queued buffers.
  void Advance(int ms);
  // Every open device is unplugged: it captures nothing more and cannot be started again.
  void Unplug();

  UINT GetNumDevs() override;
  MMRESULT GetDevCaps(UINT deviceId, WAVEINCAPSA* caps, UINT size) override;
  MMRESULT GetPosition(HWAVEIN handle, MMTIME* time, UINT size) override;

 protected:
  MMRESULT OpenStream(UINT device, const WAVEFORMATEX& format, CaptureQueue& queue,
                      std::unique_ptr<CaptureStream>& stream) override;
  MMRESULT Refuse(Call call) override;

 private:
  class Stream;
  struct Failure {
    MMRESULT code;
    int successesLeft;
  };

  std::map<Call, Failure> failures_;
};
