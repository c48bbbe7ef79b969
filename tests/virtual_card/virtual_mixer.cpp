/*
 * Mixer driver for the virtual card. Each entry of devices holds a MixerModel plus switches that
 * make it vanish or fail. WaveInMixer builds a recording mixer model. Describe hands that model to
 * MixerModelDriver, which answers line, control and detail queries from it, and the four query
 * overrides first check the device's failingCalls. Apply writes new control values into the model
 * and logs them in writes, so later reads return the values written.
 */
#include "virtual_card/virtual_mixer.h"

#include <cstring>

// Builds one two-channel Recording destination whose selector has one item per input and one value
// per input per destination channel, with only the first input on. For example, inputs Mic and
// Line give items {Mic, Line} and values {1, 1, 0, 0}.
MixerModel VirtualMixer::WaveInMixer(const std::vector<Input>& inputs) {
  MixerControlModel selector;
  selector.type = MIXERCONTROL_CONTROLTYPE_MUX;
  selector.flags = MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE;
  selector.name = "Recording Source";
  MixerDestinationModel destination;
  destination.line = {MIXERLINE_COMPONENTTYPE_DST_WAVEIN, 2, "Recording", {}};
  for (const Input& input : inputs) {
    selector.items.push_back(input.name);
    // Every channel of the destination says whether this input is on.
    for (DWORD channel = 0; channel < destination.line.channels; ++channel)
      selector.values.push_back(selector.items.size() == 1);
    // Each source takes the input's own channel count, which can differ from the destination's
    // two.
    MixerLineModel source{MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED, input.channels, input.name, {}};
    if (input.fader) {
      MixerControlModel fader;
      fader.type = MIXERCONTROL_CONTROLTYPE_VOLUME;
      fader.flags = MIXERCONTROL_CONTROLF_UNIFORM;
      fader.name = input.name + " Volume";
      fader.minimum = input.minimum;
      fader.maximum = input.maximum;
      // One volume value per source channel, all starting at the input's volume.
      fader.values.assign(input.channels, input.volume);
      source.controls.push_back(fader);
    }
    destination.sources.push_back(source);
  }
  // The selector is added after the loop, so it carries every input's item and values.
  destination.line.controls.push_back(selector);
  // The model has exactly this one destination.
  return {{destination}};
}

UINT VirtualMixer::GetNumDevs() { return static_cast<UINT>(devices.size()); }

MMRESULT VirtualMixer::GetDevCaps(UINT mixerId, MIXERCAPSA* caps, UINT size) {
  // Checks run in this order: bad arguments, then an unknown id, then a device that is gone, then
  // a forced caps failure.
  if (!caps || size < sizeof(MIXERCAPSA)) return MMSYSERR_INVALPARAM;
  if (mixerId >= devices.size()) return MMSYSERR_BADDEVICEID;
  if (devices[mixerId].gone) return MMSYSERR_NODRIVER;
  if (devices[mixerId].capsFail) return MMSYSERR_ERROR;
  // Zeroing first, with at most size − 1 bytes copied, keeps a long name cut short and still
  // null-terminated.
  std::memset(caps, 0, sizeof *caps);
  std::strncpy(caps->szPname, devices[mixerId].name.c_str(), sizeof caps->szPname - 1);
  caps->cDestinations = static_cast<DWORD>(devices[mixerId].model.destinations.size());
  return MMSYSERR_NOERROR;
}

bool VirtualMixer::Fails(UINT mixerId, Call call) const {
  // An out-of-range id never counts as failing here, so the base driver gets to reject it.
  return mixerId < devices.size() && devices[mixerId].failingCalls.count(call) > 0;
}

MMRESULT VirtualMixer::GetLineInfo(UINT mixerId, MIXERLINEA* line, DWORD flags) {
  if (Fails(mixerId, Call::GetLineInfo)) return MMSYSERR_ERROR;
  return MixerModelDriver::GetLineInfo(mixerId, line, flags);
}

MMRESULT VirtualMixer::GetLineControls(UINT mixerId, MIXERLINECONTROLSA* controls, DWORD flags) {
  if (Fails(mixerId, Call::GetLineControls)) return MMSYSERR_ERROR;
  return MixerModelDriver::GetLineControls(mixerId, controls, flags);
}

MMRESULT VirtualMixer::GetControlDetails(UINT mixerId, MIXERCONTROLDETAILS* details, DWORD flags) {
  if (Fails(mixerId, Call::GetControlDetails)) return MMSYSERR_ERROR;
  return MixerModelDriver::GetControlDetails(mixerId, details, flags);
}

MMRESULT VirtualMixer::SetControlDetails(UINT mixerId, MIXERCONTROLDETAILS* details, DWORD flags) {
  if (Fails(mixerId, Call::SetControlDetails)) return MMSYSERR_ERROR;
  return MixerModelDriver::SetControlDetails(mixerId, details, flags);
}

MMRESULT VirtualMixer::Describe(UINT mixerId, MixerModel& model) {
  if (mixerId >= devices.size()) return MMSYSERR_BADDEVICEID;
  if (devices[mixerId].gone) return MMSYSERR_NODRIVER;
  // The caller gets a copy, so changing it does not change the device.
  model = devices[mixerId].model;
  return MMSYSERR_NOERROR;
}

MMRESULT VirtualMixer::Apply(UINT mixerId, DWORD controlId, const std::vector<LONG>& values) {
  // at throws std::out_of_range for an unknown mixer id rather than returning an error code.
  Device& device = devices.at(mixerId);
  MixerControlPlace place;
  if (!FindMixerControl(device.model, controlId, place)) return MIXERR_INVALCONTROL;
  MixerDestinationModel& destination = device.model.destinations[place.destination];
  // A negative source index means the control sits on the destination line itself, as the
  // Recording Source selector does; otherwise it is on that source line.
  MixerLineModel& line = place.source < 0 ? destination.line : destination.sources[static_cast<size_t>(place.source)];
  line.controls[place.index].values = values;
  // Every successful write is logged in order, with its control id and values.
  device.writes.push_back({controlId, values});
  return MMSYSERR_NOERROR;
}
