/*
 * Presents one ALSA control device's capture side as a mixer model with a single two-channel
 * "Capture" destination. That destination holds a selector listing the capture inputs (a mux when
 * the card has an enumerated capture source, otherwise a multi-select "Capture Inputs") and one
 * source line per input, with a volume fader where one is found. Each describe or apply call opens
 * the mixer afresh, finds the inputs and rebuilds the model, so a control id is resolved against
 * the same layout the model reports. Writing the selector sets the enum item or the capture
 * switches; writing a source sets its fader's capture volume.
 */
#include "sound/alsa_mixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// ALSA's simple mixer on one control device, loaded on construction and closed on destruction.
class SimpleMixer {
 public:
  // On any failure mixer_ ends up null, and both callers answer MMSYSERR_ERROR; a mixer that
  // opened but could not attach, register or load is closed first.
  explicit SimpleMixer(const std::string& control) {
    if (snd_mixer_open(&mixer_, 0) < 0) {
      mixer_ = nullptr;
      return;
    }
    if (snd_mixer_attach(mixer_, control.c_str()) < 0 || snd_mixer_selem_register(mixer_, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer_) < 0) {
      snd_mixer_close(mixer_);
      mixer_ = nullptr;
    }
  }
  ~SimpleMixer() {
    if (mixer_) snd_mixer_close(mixer_);
  }
  SimpleMixer(const SimpleMixer&) = delete;
  SimpleMixer& operator=(const SimpleMixer&) = delete;

  snd_mixer_t* get() const { return mixer_; }

 private:
  snd_mixer_t* mixer_ = nullptr;
};

std::string ElementName(snd_mixer_elem_t* element) {
  std::string name = snd_mixer_selem_get_name(element);
  // An index of 0 keeps the bare name; a second "Mic" element with index 1 becomes "Mic 1", the
  // form matched against the selector's item names.
  if (const unsigned index = snd_mixer_selem_get_index(element); index > 0) name.append(" ").append(std::to_string(index));
  return name;
}

std::vector<snd_mixer_selem_channel_id_t> CaptureChannels(snd_mixer_elem_t* element) {
  std::vector<snd_mixer_selem_channel_id_t> channels;
  // Keeps every channel id from front left to the last that the element captures, so a mono
  // element yields one entry and a stereo one yields front left and front right.
  for (int id = SND_MIXER_SCHN_FRONT_LEFT; id <= SND_MIXER_SCHN_LAST; ++id) {
    const auto channel = static_cast<snd_mixer_selem_channel_id_t>(id);
    if (snd_mixer_selem_has_capture_channel(element, channel)) channels.push_back(channel);
  }
  return channels;
}

// The device's capture inputs: with an enumerated capture-source element, its items, each with
// the capture volume of the element of the same name, or else the capture volume that belongs to
// no input; without one, the elements that have a capture switch or a capture volume, each its own
// fader. (The simple mixer itself turns a "Capture Source" control into exclusive capture switches
// of the elements it names, so such a card is read the second way.)
struct CaptureInputs {
  snd_mixer_elem_t* sourceSelector = nullptr;
  std::vector<std::string> names;
  std::vector<snd_mixer_elem_t*> elements;  // input k's own element (no selector)
  std::vector<snd_mixer_elem_t*> faders;    // input k's capture volume, or null
};

CaptureInputs FindCaptureInputs(snd_mixer_t* mixer) {
  CaptureInputs inputs;
  std::vector<snd_mixer_elem_t*> capture;
  for (snd_mixer_elem_t* element = snd_mixer_first_elem(mixer); element; element = snd_mixer_elem_next(element)) {
    // Inactive elements are skipped. Only the first enumerated capture element becomes the
    // selector; any later one is neither selector nor input.
    if (!snd_mixer_selem_is_active(element)) continue;
    if (snd_mixer_selem_is_enum_capture(element)) {
      if (!inputs.sourceSelector) inputs.sourceSelector = element;
    } else if (snd_mixer_selem_has_capture_switch(element) || snd_mixer_selem_has_capture_volume(element)) {
      capture.push_back(element);
    }
  }
  if (!inputs.sourceSelector) {
    for (snd_mixer_elem_t* element : capture) {
      inputs.names.push_back(ElementName(element));
      inputs.elements.push_back(element);
      // Without a selector each input is its own fader when it has a capture volume; a switch-only
      // element gets a null fader and so no volume control.
      inputs.faders.push_back(snd_mixer_selem_has_capture_volume(element) ? element : nullptr);
    }
    return inputs;
  }
  const int items = snd_mixer_selem_get_enum_items(inputs.sourceSelector);
  for (int item = 0; item < items; ++item) {
    char name[MIXER_LONG_NAME_CHARS] = {};
    // Passing one less than the buffer keeps its zero-filled last byte as the terminator.
    snd_mixer_selem_get_enum_item_name(inputs.sourceSelector, static_cast<unsigned>(item), sizeof name - 1, name);
    inputs.names.push_back(name);
  }
  const auto volumeNamed = [&](auto matches) -> snd_mixer_elem_t* {
    for (snd_mixer_elem_t* element : capture)
      if (snd_mixer_selem_has_capture_volume(element) && matches(ElementName(element))) return element;
    return nullptr;
  };
  // The gain of whichever input is chosen: a capture volume that belongs to no input.
  snd_mixer_elem_t* commonVolume = volumeNamed([&](const std::string& element) {
    return std::find(inputs.names.begin(), inputs.names.end(), element) == inputs.names.end();
  });
  for (const std::string& name : inputs.names) {
    snd_mixer_elem_t* own = volumeNamed([&](const std::string& element) { return element == name; });
    inputs.faders.push_back(own ? own : commonVolume);
  }
  return inputs;
}

// The selector's values, one per item (the selector acts on all channels alike).
bool ReadSelection(const CaptureInputs& inputs, std::vector<LONG>& on) {
  on.assign(inputs.names.size(), 0);
  if (inputs.sourceSelector) {
    unsigned chosen = 0;
    if (snd_mixer_selem_get_enum_item(inputs.sourceSelector, SND_MIXER_SCHN_FRONT_LEFT, &chosen) < 0) return false;
    // A chosen index past the item list leaves every value at 0, yet still counts as readable.
    if (chosen < on.size()) on[chosen] = 1;
    return true;
  }
  for (size_t k = 0; k < inputs.elements.size(); ++k) {
    snd_mixer_elem_t* element = inputs.elements[k];
    if (!snd_mixer_selem_has_capture_switch(element)) {
      on[k] = 1;  // an input without a switch always feeds the recording
      continue;
    }
    for (snd_mixer_selem_channel_id_t channel : CaptureChannels(element)) {
      int value = 0;
      if (snd_mixer_selem_get_capture_switch(element, channel, &value) < 0) return false;
      // An input counts as on when the switch of any one of its channels is on.
      if (value) on[k] = 1;
    }
  }
  return true;
}

MixerControlModel Fader(snd_mixer_elem_t* element, const std::string& name) {
  MixerControlModel fader;
  fader.type = MIXERCONTROL_CONTROLTYPE_VOLUME;
  fader.name = name + " Volume";
  const auto channels = CaptureChannels(element);
  // One value drives every channel when there is at most one channel or the channels are joined.
  if (channels.size() <= 1 || snd_mixer_selem_has_capture_volume_joined(element))
    fader.flags = MIXERCONTROL_CONTROLF_UNIFORM;
  long minimum = 0, maximum = 0;
  snd_mixer_selem_get_capture_volume_range(element, &minimum, &maximum);
  fader.minimum = static_cast<LONG>(minimum);
  fader.maximum = static_cast<LONG>(maximum);
  for (snd_mixer_selem_channel_id_t channel : channels) {
    long value = 0;
    // A channel that cannot be read still adds a 0, so values keep one entry per channel; readable
    // records the failure.
    if (snd_mixer_selem_get_capture_volume(element, channel, &value) < 0) fader.readable = false;
    fader.values.push_back(static_cast<LONG>(value));
  }
  return fader;
}

constexpr DWORD kDestinationChannels = 2;

MixerModel BuildModel(const CaptureInputs& inputs) {
  MixerControlModel selector;
  selector.type = inputs.sourceSelector ? MIXERCONTROL_CONTROLTYPE_MUX : MIXERCONTROL_CONTROLTYPE_MIXER;
  selector.flags = MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE;
  selector.name = inputs.sourceSelector ? ElementName(inputs.sourceSelector) : "Capture Inputs";
  selector.items = inputs.names;
  std::vector<LONG> on;
  selector.readable = ReadSelection(inputs, on);
  // Each item's value is repeated once per destination channel: items [0,1] give values [0,0,1,1],
  // and ApplySelection reads item k at k*2.
  for (LONG value : on) selector.values.insert(selector.values.end(), kDestinationChannels, value);

  MixerDestinationModel destination;
  destination.line = {MIXERLINE_COMPONENTTYPE_DST_WAVEIN, kDestinationChannels, "Capture", {selector}};
  for (size_t k = 0; k < inputs.names.size(); ++k) {
    MixerLineModel source{MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED, 1, inputs.names[k], {}};
    if (inputs.faders[k]) {
      source.controls.push_back(Fader(inputs.faders[k], inputs.names[k]));
      // The source line's channel count follows its fader's values, at least 1; a fader with no
      // channels is given one value of 0 by the resize.
      source.channels = static_cast<DWORD>(std::max<size_t>(source.controls[0].values.size(), 1));
      source.controls[0].values.resize(source.channels);
    }
    destination.sources.push_back(source);
  }
  return {{destination}};
}

MMRESULT ApplySelection(const CaptureInputs& inputs, const std::vector<LONG>& values) {
  const auto isOn = [&](size_t item) { return values[item * kDestinationChannels] != 0; };
  if (inputs.sourceSelector) {
    for (size_t item = 0; item < inputs.names.size(); ++item) {
      // Each item marked on is written in turn to every channel, so when several are on the last
      // one written stays. A failure on front left is an error; a failure on a later channel ends
      // the loop for that item.
      if (!isOn(item)) continue;
      for (int id = SND_MIXER_SCHN_FRONT_LEFT; id <= SND_MIXER_SCHN_LAST; ++id)
        if (snd_mixer_selem_set_enum_item(inputs.sourceSelector, static_cast<snd_mixer_selem_channel_id_t>(id),
                                          static_cast<unsigned>(item)) < 0) {
          if (id == SND_MIXER_SCHN_FRONT_LEFT) return MMSYSERR_ERROR;
          break;
        }
    }
    return MMSYSERR_NOERROR;
  }
  MMRESULT result = MMSYSERR_NOERROR;
  for (size_t k = 0; k < inputs.elements.size(); ++k) {
    snd_mixer_elem_t* element = inputs.elements[k];
    if (!snd_mixer_selem_has_capture_switch(element)) {
      // Asking to turn off an input that has no switch reports MIXERR_INVALVALUE, but the
      // remaining inputs are still applied.
      if (!isOn(k)) result = MIXERR_INVALVALUE;  // it cannot be switched off
    } else if (snd_mixer_selem_set_capture_switch_all(element, isOn(k)) < 0) {
      result = MMSYSERR_ERROR;
    }
  }
  return result;
}

MMRESULT ApplyVolume(snd_mixer_elem_t* element, const MixerControlModel& fader, const std::vector<LONG>& values) {
  // A uniform fader sets every channel from values[0]; otherwise values pair with channels by
  // position, and any extra on either side is ignored.
  if (fader.flags & MIXERCONTROL_CONTROLF_UNIFORM)
    return snd_mixer_selem_set_capture_volume_all(element, values[0]) < 0 ? MMSYSERR_ERROR : MMSYSERR_NOERROR;
  const auto channels = CaptureChannels(element);
  for (size_t i = 0; i < channels.size() && i < values.size(); ++i)
    if (snd_mixer_selem_set_capture_volume(element, channels[i], values[i]) < 0) return MMSYSERR_ERROR;
  return MMSYSERR_NOERROR;
}

}  // namespace

MMRESULT DescribeAlsaMixer(const std::string& control, MixerModel& model) {
  SimpleMixer mixer(control);
  if (!mixer.get()) return MMSYSERR_ERROR;
  model = BuildModel(FindCaptureInputs(mixer.get()));
  return MMSYSERR_NOERROR;
}

MMRESULT ApplyAlsaMixer(const std::string& control, DWORD controlId, const std::vector<LONG>& values) {
  SimpleMixer mixer(control);
  if (!mixer.get()) return MMSYSERR_ERROR;
  const CaptureInputs inputs = FindCaptureInputs(mixer.get());
  const MixerModel model = BuildModel(inputs);
  MixerControlPlace place;
  if (!FindMixerControl(model, controlId, place)) return MIXERR_INVALCONTROL;
  // A negative source place stands for the destination's selector; any other is an input index,
  // and its source line's first control is its fader.
  if (place.source < 0) return ApplySelection(inputs, values);
  const auto input = static_cast<size_t>(place.source);
  return ApplyVolume(inputs.faders[input], model.destinations[0].sources[input].controls[0], values);
}
