#pragma once
#include <vector>

#include "platform/alsa/alsa_devices.h"
#include "platform/mixer_model.h"

// The mixer service on ALSA's simple mixer, one mixer per capture device (on the device's control
// name). Each mixer has one wave-in destination with one source selector whose items are the
// device's capture inputs: the items of an enumerated capture-source element, or else the elements
// with a capture switch or a capture volume. Source line k is input k, with the capture volume of
// its element as the fader. The mixer is read afresh for every call.
class AlsaMixer final : public MixerModelDriver {
 public:
  explicit AlsaMixer(std::vector<AlsaCaptureDevice> devices);

  UINT GetNumDevs() override;
  MMRESULT GetDevCaps(UINT mixerId, MIXERCAPSA* caps, UINT size) override;

 protected:
  MMRESULT Describe(UINT mixerId, MixerModel& model) override;
  MMRESULT Apply(UINT mixerId, DWORD controlId, const std::vector<LONG>& values) override;

 private:
  std::vector<AlsaCaptureDevice> devices_;
};
