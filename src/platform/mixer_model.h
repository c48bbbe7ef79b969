#pragma once
// The mixer service in one shape for every backend. A backend describes a mixer as it is now
// (destination lines, the source lines that feed each, the controls on every line with their
// current values) and applies values that have been checked; the line, control and detail calls
// are answered here from that description, by the same rules for every backend.
#include <string>
#include <vector>

#include "platform/mixer.h"

struct MixerControlModel {
  DWORD type = 0;   // MIXERCONTROL_CONTROLTYPE_*
  DWORD flags = 0;  // MIXERCONTROL_CONTROLF_*
  std::string name;
  LONG minimum = 0;  // a fader's bounds
  LONG maximum = 0;
  std::vector<std::string> items;  // a list control's items, in order
  // The current value of every channel of the control's line: for a control with several items,
  // item by item (item k's channels at k * channels ... k * channels + channels - 1).
  std::vector<LONG> values;
  bool readable = true;  // false when the mixer cannot tell the current values
};

struct MixerLineModel {
  DWORD componentType = 0;  // MIXERLINE_COMPONENTTYPE_*
  DWORD channels = 1;
  std::string name;
  std::vector<MixerControlModel> controls;
};

struct MixerDestinationModel {
  MixerLineModel line;
  std::vector<MixerLineModel> sources;
};

struct MixerModel {
  std::vector<MixerDestinationModel> destinations;
};

// Value entries that a control of a line with this many channels holds.
size_t MixerValueCount(const MixerControlModel& control, DWORD channels);

// Controls are numbered from 0 in the order of the model: each destination's own controls, then
// those of its sources, destination by destination. A number names this place in the model.
struct MixerControlPlace {
  size_t destination = 0;
  int source = -1;  // -1: the destination's own line
  size_t index = 0;
};
bool FindMixerControl(const MixerModel& model, DWORD controlId, MixerControlPlace& place);

class MixerModelDriver : public MixerDriver {
 public:
  MMRESULT GetLineInfo(UINT mixerId, MIXERLINEA* line, DWORD flags) override;
  MMRESULT GetLineControls(UINT mixerId, MIXERLINECONTROLSA* controls, DWORD flags) override;
  MMRESULT GetControlDetails(UINT mixerId, MIXERCONTROLDETAILS* details, DWORD flags) override;
  MMRESULT SetControlDetails(UINT mixerId, MIXERCONTROLDETAILS* details, DWORD flags) override;

 protected:
  // The mixer as it is now; a failure code when it cannot be read.
  virtual MMRESULT Describe(UINT mixerId, MixerModel& model) = 0;
  // Gives the control these values: as many as MixerValueCount, each within the control's rules.
  virtual MMRESULT Apply(UINT mixerId, DWORD controlId, const std::vector<LONG>& values) = 0;
  // The caller has just been told the control's values, in the shape Apply takes them.
  virtual void ValuesRead(UINT /*mixerId*/, DWORD /*controlId*/, const std::vector<LONG>& /*values*/) {}
};
