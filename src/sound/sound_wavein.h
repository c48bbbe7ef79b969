#pragma once
#include "platform/wavein_sessions.h"
#include "sound/capture_devices.h"
#include "sound/pulse_server_watch.h"

// Wave-in on the devices of the list: an ALSA PCM through AlsaCaptureStream, a device of the
// sound server through PulseCaptureStream on the server watch's connection (a source chosen by
// name ends, rather than moves to another, when it goes). A device that is gone cannot be opened;
// without a server watch, neither can the server's.
class SoundWaveIn final : public WaveInSessions {
 public:
  SoundWaveIn(const CaptureDevices& devices, PulseServerWatch* server);
  ~SoundWaveIn() override;

  UINT GetNumDevs() override;
  MMRESULT GetDevCaps(UINT deviceId, WAVEINCAPSA* caps, UINT size) override;
  MMRESULT GetDevInfo(UINT deviceId, WAVEINDEVINFO* info) override;

 protected:
  MMRESULT OpenStream(UINT device, const WAVEFORMATEX& format, CaptureQueue& queue,
                      std::unique_ptr<CaptureStream>& stream) override;

 private:
  const CaptureDevices& devices_;
  PulseServerWatch* const server_;
};
