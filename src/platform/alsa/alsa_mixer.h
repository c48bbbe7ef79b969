#pragma once
#include <vector>

#include "platform/alsa/alsa_devices.h"
#include "platform/mixer.h"

// The mixer service on ALSA's simple mixer: one mixer per capture device.
class AlsaMixer final : public MixerDriver {
 public:
  explicit AlsaMixer(std::vector<AlsaCaptureDevice> devices);

  UINT GetNumDevs() override;
  MMRESULT GetDevCaps(UINT mixerId, MIXERCAPSA* caps, UINT size) override;

 private:
  std::vector<AlsaCaptureDevice> devices_;
};
