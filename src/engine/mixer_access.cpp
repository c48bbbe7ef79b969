/*
 * Works the recording side of a mixer through the multimedia mixer functions: listing mixers,
 * finding the list control that picks the recording source, reading its item names and which item
 * is on, switching it, and reading or setting a source line's volume control. Each public call
 * first finds the wave-in destination line by component type, then a control on it or on one of
 * its source lines. It then exchanges a details record whose entries are laid out item by item,
 * channel by channel. Nothing is kept between calls.
 */
#include "engine/mixer_access.h"

#include <algorithm>
#include <cstring>

namespace {

// The mixer functions take the device index cast to the handle type, and the MIXER_OBJECTF_MIXER
// flag says it is an index.
UINT MixerObject(int mixerId) { return static_cast<UINT>(mixerId); }

// Names sit in fixed arrays that may lack a terminator, so strnlen stops at the array's size.
std::string FixedText(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// Copies into line only on success, so a failed lookup leaves the caller's record as it was.
bool FindWaveInLine(int mixerId, MIXERLINEA& line) {
  MIXERLINEA found{};
  found.cbStruct = sizeof found;
  found.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
  if (mixerGetLineInfoA(MixerObject(mixerId), &found, MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) !=
      MMSYSERR_NOERROR)
    return false;
  line = found;
  return true;
}

// A details record of the selector over zero-filled entries, item by item with the selector's
// channels per item. A control without several items still has one entry per channel, so there
// is always room for that.
template <class Entry>
class SelectorDetails {
 public:
  // Entries number channels × items, with at least one item: a stereo selector with 0 items gets 2
  // entries, one with 4 items gets 8.
  explicit SelectorDetails(const SourceSelector& selector)
      : entries(selector.channels * std::max<DWORD>(selector.items, 1)) {
    record.cbStruct = sizeof record;
    record.dwControlID = selector.controlId;
    record.cChannels = selector.channels;
    // An item count of 0 tells the service the control holds one value per channel.
    record.cMultipleItems = selector.items;
    record.cbDetails = sizeof(Entry);
    record.paDetails = entries.data();
  }
  SelectorDetails(const SelectorDetails&) = delete;
  SelectorDetails& operator=(const SelectorDetails&) = delete;

  // Declared before record, so the vector is built before its data pointer is stored in the
  // record.
  std::vector<Entry> entries;
  MIXERCONTROLDETAILS record{};
};

// The fader of source line `source` of the wave-in destination, and its value channels.
struct Fader {
  // The volume control as the service described it, bounds included.
  MIXERCONTROLA control;
  // 1 when the control is uniform, else the source line's channel count.
  DWORD channels;
};

bool FindFader(int mixerId, int source, Fader& fader) {
  // The wave-in destination's index is what addresses its source lines.
  MIXERLINEA destination;
  if (!FindWaveInLine(mixerId, destination)) return false;
  MIXERLINEA sourceLine{};
  sourceLine.cbStruct = sizeof sourceLine;
  sourceLine.dwDestination = destination.dwDestination;
  sourceLine.dwSource = static_cast<DWORD>(source);
  if (mixerGetLineInfoA(MixerObject(mixerId), &sourceLine, MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_SOURCE) !=
      MMSYSERR_NOERROR)
    return false;
  MIXERCONTROLA control{};
  control.cbStruct = sizeof control;
  MIXERLINECONTROLSA query{};
  query.cbStruct = sizeof query;
  query.dwLineID = sourceLine.dwLineID;
  // Asks for the first volume-type control of that source line only.
  query.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
  query.cControls = 1;
  query.cbmxctrl = sizeof control;
  query.pamxctrl = &control;
  if (mixerGetLineControlsA(MixerObject(mixerId), &query, MIXER_OBJECTF_MIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) !=
      MMSYSERR_NOERROR)
    return false;
  fader = {control, (control.fdwControl & MIXERCONTROL_CONTROLF_UNIFORM) ? 1 : sourceLine.cChannels};
  return true;
}

// values must hold fader.channels entries and outlive the record, which points into it.
MIXERCONTROLDETAILS FaderDetails(const Fader& fader, std::vector<MIXERCONTROLDETAILS_UNSIGNED>& values) {
  MIXERCONTROLDETAILS record{};
  record.cbStruct = sizeof record;
  record.dwControlID = fader.control.dwControlID;
  record.cChannels = fader.channels;
  // A fader has no items: one value per channel.
  record.cMultipleItems = 0;
  record.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
  record.paDetails = values.data();
  return record;
}

}  // namespace

std::vector<MixerDevice> GetMixerDevices() {
  std::vector<MixerDevice> devices;
  // Indexes run from 0 to count-1; an index that fails is skipped and the loop goes on.
  const UINT count = mixerGetNumDevs();
  for (UINT id = 0; id < count; ++id) {
    MIXERCAPSA caps{};
    if (mixerGetDevCapsA(id, &caps, sizeof caps) == MMSYSERR_NOERROR)
      devices.push_back({static_cast<int>(id), FixedText(caps.szPname, sizeof caps.szPname)});
  }
  return devices;
}

bool FindSourceSelector(int mixerId, SourceSelector& selector) {
  MIXERLINEA line;
  if (!FindWaveInLine(mixerId, line)) return false;
  // Room for every control on the line, sized from the line's own count.
  std::vector<MIXERCONTROLA> controls(line.cControls);
  MIXERLINECONTROLSA query{};
  query.cbStruct = sizeof query;
  query.dwLineID = line.dwLineID;
  query.dwControlID = 0;
  query.cControls = line.cControls;
  query.cbmxctrl = sizeof(MIXERCONTROLA);
  query.pamxctrl = controls.data();
  if (mixerGetLineControlsA(MixerObject(mixerId), &query, MIXER_OBJECTF_MIXER | MIXER_GETLINECONTROLSF_ALL) !=
      MMSYSERR_NOERROR)
    return false;
  // The first control of the list class, a class that takes in single- and multiple-select, mux
  // and mixer controls.
  const auto list = std::find_if(controls.begin(), controls.end(), [](const MIXERCONTROLA& control) {
    return (control.dwControlType & MIXERCONTROL_CT_CLASS_MASK) == MIXERCONTROL_CT_CLASS_LIST;
  });
  if (list == controls.end()) return false;
  selector.line = line;
  selector.controlId = list->dwControlID;
  // A uniform control keeps one value that stands for all channels.
  selector.channels = (list->fdwControl & MIXERCONTROL_CONTROLF_UNIFORM) ? 1 : line.cChannels;
  // Items count only for a multiple-item control; otherwise 0, and then the name, get and set
  // loops do nothing.
  selector.items = (list->fdwControl & MIXERCONTROL_CONTROLF_MULTIPLE) ? list->cMultipleItems : 0;
  return true;
}

bool GetMixerSourceNames(int mixerId, std::vector<std::string>& names) {
  SourceSelector selector;
  if (!FindSourceSelector(mixerId, selector)) return false;
  SelectorDetails<MIXERCONTROLDETAILS_LISTTEXTA> details(selector);
  if (mixerGetControlDetailsA(MixerObject(mixerId), &details.record,
                              MIXER_OBJECTF_MIXER | MIXER_GETCONTROLDETAILSF_LISTTEXT) != MMSYSERR_NOERROR)
    return false;
  // With 0 items nothing is appended, and the result is still true.
  for (DWORD item = 0; item < selector.items; ++item) {
    // Names repeat per channel, so item k is read at k × channels: item 2 of a stereo selector is
    // at entry 4.
    const MIXERCONTROLDETAILS_LISTTEXTA& text = details.entries[item * selector.channels];
    names.push_back(FixedText(text.szName, sizeof text.szName));
  }
  return true;
}

bool GetMixerSource(int mixerId, int& source) {
  SourceSelector selector;
  if (!FindSourceSelector(mixerId, selector)) return false;
  SelectorDetails<MIXERCONTROLDETAILS_BOOLEAN> details(selector);
  if (mixerGetControlDetailsA(MixerObject(mixerId), &details.record,
                              MIXER_OBJECTF_MIXER | MIXER_GETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR)
    return false;
  // An item is on when any of its channels is.
  for (DWORD item = 0; item < selector.items; ++item) {
    for (DWORD channel = 0; channel < selector.channels; ++channel) {
      if (details.entries[item * selector.channels + channel].fValue != 0) {
        // Items are scanned in order, so when several are on, the lowest index wins.
        source = static_cast<int>(item);
        return true;
      }
    }
  }
  return true;
}

bool SetMixerSource(int mixerId, int source) {
  SourceSelector selector;
  if (!FindSourceSelector(mixerId, selector)) return false;
  // Entries start zeroed, so every item on every channel is off unless set below.
  SelectorDetails<MIXERCONTROLDETAILS_BOOLEAN> details(selector);
  // A negative source is treated like one past the last item: nothing is set, so every item goes
  // off.
  if (source >= 0 && static_cast<DWORD>(source) < selector.items)
    for (DWORD channel = 0; channel < selector.channels; ++channel)
      details.entries[static_cast<DWORD>(source) * selector.channels + channel].fValue = 1;
  // The set call has no A form, since it carries no text.
  return mixerSetControlDetails(MixerObject(mixerId), &details.record,
                                MIXER_OBJECTF_MIXER | MIXER_SETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR;
}

bool GetSourceVolume(int mixerId, int source, int& minimum, int& maximum, int& value) {
  Fader fader;
  if (!FindFader(mixerId, source, fader)) return false;
  minimum = fader.control.Bounds.lMinimum;
  maximum = fader.control.Bounds.lMaximum;
  std::vector<MIXERCONTROLDETAILS_UNSIGNED> values(fader.channels);
  MIXERCONTROLDETAILS record = FaderDetails(fader, values);
  if (mixerGetControlDetailsA(MixerObject(mixerId), &record, MIXER_OBJECTF_MIXER | MIXER_GETCONTROLDETAILSF_VALUE) !=
      MMSYSERR_NOERROR)
    return false;
  // Only the first channel's value is returned, even from a fader with several channels.
  value = static_cast<int>(values.at(0).dwValue);
  return true;
}

bool SetSourceVolume(int mixerId, int source, int value) {
  Fader fader;
  if (!FindFader(mixerId, source, fader)) return false;
  // Every channel gets the value, so a many-channel input stays balanced.
  std::vector<MIXERCONTROLDETAILS_UNSIGNED> values(fader.channels, {static_cast<DWORD>(value)});
  MIXERCONTROLDETAILS record = FaderDetails(fader, values);
  return mixerSetControlDetails(MixerObject(mixerId), &record, MIXER_OBJECTF_MIXER | MIXER_SETCONTROLDETAILSF_VALUE) ==
         MMSYSERR_NOERROR;
}
