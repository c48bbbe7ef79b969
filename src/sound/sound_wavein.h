#pragma once
#include "platform/wavein_sessions.h"
#include "sound/capture_devices.h"

// Wave-in on the devices of the list: an ALSA PCM through AlsaCaptureStream, a source of the sound
// server through PulseCaptureStream (which ends, rather than moves to another source, when its
// source goes). A device that is gone cannot be opened.
class SoundWaveIn final : public WaveInSessions {
 public:
  explicit SoundWaveIn(const CaptureDevices& devices);
  ~SoundWaveIn() override;

  UINT GetNumDevs() override;
  MMRESULT GetDevCaps(UINT deviceId, WAVEINCAPSA* caps, UINT size) override;

 protected:
  MMRESULT OpenStream(UINT device, const WAVEFORMATEX& format, CaptureQueue& queue,
                      std::unique_ptr<CaptureStream>& stream) override;

 private:
  const CaptureDevices& devices_;
};
