#pragma once
#include <set>
#include <string>
#include <vector>

#include "platform/mixer_model.h"

// The mixer service on the virtual sound card: a test builds each mixer's lines and controls,
// makes any call fail, and reads back every value the mixer was given.
class VirtualMixer final : public MixerModelDriver {
 public:
  enum class Call { GetLineInfo, GetLineControls, GetControlDetails, SetControlDetails };

  struct Write {
    DWORD controlId;
    std::vector<LONG> values;
  };

  struct Input {
    std::string name;
    DWORD channels = 2;
    LONG minimum = 0;
    LONG maximum = 65535;
    LONG volume = 32768;
    bool fader = true;
  };

  struct Device {
    std::string name;
    bool capsFail = false;        // mixerGetDevCapsA answers MMSYSERR_ERROR for this mixer
    bool gone = false;            // unplugged: nothing of it can be read or written
    MixerModel model;             // the mixer's lines, controls and current values
    std::set<Call> failingCalls;  // these calls answer MMSYSERR_ERROR for this mixer
    std::vector<Write> writes;    // every value the mixer took, in order

    // In the shape that WaveInMixer builds: the selector, and the fader of input k.
    MixerControlModel& Selector() { return model.destinations.at(0).line.controls.at(0); }
    MixerControlModel& Fader(size_t input) { return model.destinations.at(0).sources.at(input).controls.at(0); }
  };
  std::vector<Device> devices;

  // The usual shape: one two-channel wave-in destination whose only control is a uniform
  // multiplexer listing the inputs, the first one on; source line k is input k with its fader
  // (a uniform volume control when the input has one).
  static MixerModel WaveInMixer(const std::vector<Input>& inputs);

  UINT GetNumDevs() override;
  MMRESULT GetDevCaps(UINT mixerId, MIXERCAPSA* caps, UINT size) override;
  MMRESULT GetLineInfo(UINT mixerId, MIXERLINEA* line, DWORD flags) override;
  MMRESULT GetLineControls(UINT mixerId, MIXERLINECONTROLSA* controls, DWORD flags) override;
  MMRESULT GetControlDetails(UINT mixerId, MIXERCONTROLDETAILS* details, DWORD flags) override;
  MMRESULT SetControlDetails(UINT mixerId, MIXERCONTROLDETAILS* details, DWORD flags) override;

 protected:
  MMRESULT Describe(UINT mixerId, MixerModel& model) override;
  MMRESULT Apply(UINT mixerId, DWORD controlId, const std::vector<LONG>& values) override;

 private:
  bool Fails(UINT mixerId, Call call) const;
};
