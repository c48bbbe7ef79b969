#pragma once
#include <vector>

#include "sound/capture_devices.h"
#include "platform/mixer_model.h"

// The mixer service on ALSA's simple mixer, one mixer per capture device of the list (on the
// device's control name; a device that is gone has none). Each mixer has one wave-in destination with one source selector whose items are the
// device's capture inputs: the items of an enumerated capture-source element, or else the elements
// with a capture switch or a capture volume. Source line k is input k, with the capture volume of
// its element as the fader. The mixer is read afresh for every call.
class AlsaMixer final : public MixerModelDriver {
 public:
  explicit AlsaMixer(const CaptureDevices& devices);

  UINT GetNumDevs() override;
  MMRESULT GetDevCaps(UINT mixerId, MIXERCAPSA* caps, UINT size) override;

 protected:
  MMRESULT Describe(UINT mixerId, MixerModel& model) override;
  MMRESULT Apply(UINT mixerId, DWORD controlId, const std::vector<LONG>& values) override;

 private:
  // The control of a device that is there, or empty.
  std::string Control(UINT mixerId) const;

  const CaptureDevices& devices_;
};
