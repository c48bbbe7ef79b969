#pragma once
#include <optional>
#include <vector>

#include "platform/mixer_model.h"
#include "sound/capture_devices.h"
#include "sound/pulse_mixer.h"

// The mixer service on the devices of the list, one mixer per device (a device that is gone has
// none): an ALSA card's through ALSA's simple mixer, a device of the sound server's through the
// server's own client library.
class SoundMixer final : public MixerModelDriver {
 public:
  // Without a server watch, the server's devices have no mixer.
  SoundMixer(const CaptureDevices& devices, PulseServerWatch* server);

  UINT GetNumDevs() override;
  MMRESULT GetDevCaps(UINT mixerId, MIXERCAPSA* caps, UINT size) override;

 protected:
  MMRESULT Describe(UINT mixerId, MixerModel& model) override;
  MMRESULT Apply(UINT mixerId, DWORD controlId, const std::vector<LONG>& values) override;
  void ValuesRead(UINT mixerId, DWORD controlId, const std::vector<LONG>& values) override;

 private:
  const CaptureDevices& devices_;
  std::optional<PulseMixer> server_;
};
