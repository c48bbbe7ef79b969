#pragma once
#include <string>
#include <vector>

#include "platform/mixer.h"

// The mixer service on the virtual sound card: a test builds each mixer's topology.
class VirtualMixer final : public MixerDriver {
 public:
  struct Device {
    std::string name;
    bool capsFail = false;  // mixerGetDevCapsA answers MMSYSERR_ERROR for this mixer
  };
  std::vector<Device> devices;

  UINT GetNumDevs() override;
  MMRESULT GetDevCaps(UINT mixerId, MIXERCAPSA* caps, UINT size) override;
};
