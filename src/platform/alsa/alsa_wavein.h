/*
 * Declares the ALSA wave-in driver, which holds its own copy of the capture devices and supplies
 * counts, capabilities and streams.
 */
#pragma once
#include <vector>

#include "platform/alsa/alsa_devices.h"
#include "platform/wavein_sessions.h"

// Wave-in on ALSA: one capture thread per open device (see AlsaCaptureStream).
class AlsaWaveIn final : public WaveInSessions {
 public:
  explicit AlsaWaveIn(std::vector<AlsaCaptureDevice> devices);
  ~AlsaWaveIn() override;

  UINT GetNumDevs() override;
  MMRESULT GetDevCaps(UINT deviceId, WAVEINCAPSA* caps, UINT size) override;

 protected:
  // device indexes the list given at construction; the new stream comes back through stream.
  MMRESULT OpenStream(UINT device, const WAVEFORMATEX& format, CaptureQueue& queue,
                      std::unique_ptr<CaptureStream>& stream) override;

 private:
  // Copied at construction, so its order fixes the device IDs.
  std::vector<AlsaCaptureDevice> devices_;
};
