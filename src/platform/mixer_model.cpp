/*
 * Answers the mixer queries from a MixerModel that the derived driver's Describe builds again on
 * every call: destinations, each with its sources, each line with its controls. Line and control
 * ids are not stored but derived by walking the model in one fixed order, each destination
 * followed by its sources, so they stay the same only while the model's shape does. The queries
 * fill the caller's records; a value read is reported through ValuesRead, and a set is checked,
 * expanded into the control's full value vector and handed to Apply.
 */
#include "platform/mixer_model.h"

#include <algorithm>
#include <cstring>

namespace {

// Line ids: destination d is d; source s of destination d is (s + 1) * kSourceStep + d.
constexpr DWORD kSourceStep = 0x10000;

// A line as the walk finds it, with the numbers that come from its place: its id, destination and
// source indexes, and where its control ids start.
struct LineRef {
  const MixerLineModel* line = nullptr;
  DWORD id = 0;
  DWORD destination = 0;
  DWORD source = 0;
  bool isSource = false;
  DWORD connections = 0;     // sources of a destination
  DWORD firstControlId = 0;  // the number of the line's first control
};

// Calls visit(LineRef) for every line in numbering order until it returns true.
template <class Visit>
void ForEachLine(const MixerModel& model, Visit visit) {
  // Control ids run on across all lines in walk order: a destination with 2 controls takes ids 0
  // and 1, and its first source's controls start at 2.
  DWORD controlId = 0;
  for (size_t d = 0; d < model.destinations.size(); ++d) {
    const MixerDestinationModel& destination = model.destinations[d];
    LineRef ref{&destination.line, static_cast<DWORD>(d), static_cast<DWORD>(d), 0, false,
                static_cast<DWORD>(destination.sources.size()), controlId};
    if (visit(ref)) return;
    controlId += static_cast<DWORD>(destination.line.controls.size());
    for (size_t s = 0; s < destination.sources.size(); ++s) {
      const MixerLineModel& source = destination.sources[s];
      LineRef sourceRef{&source, static_cast<DWORD>((s + 1) * kSourceStep + d), static_cast<DWORD>(d),
                        static_cast<DWORD>(s), true, 0, controlId};
      if (visit(sourceRef)) return;
      controlId += static_cast<DWORD>(source.controls.size());
    }
  }
}

// The first matching line in walk order; when none matches, line stays null, which each caller
// tests.
template <class Matches>
LineRef FindLine(const MixerModel& model, Matches matches) {
  LineRef found;
  ForEachLine(model, [&](const LineRef& ref) {
    if (!matches(ref)) return false;
    found = ref;
    return true;
  });
  return found;
}

struct ControlRef {
  LineRef line;
  const MixerControlModel* control = nullptr;
  size_t index = 0;  // on its line
};

// A control id belongs to the line whose range from firstControlId over its control count holds
// it; the first test keeps the unsigned subtraction from wrapping. An unknown id leaves control
// null.
ControlRef FindControl(const MixerModel& model, DWORD controlId) {
  ControlRef found;
  ForEachLine(model, [&](const LineRef& ref) {
    if (controlId < ref.firstControlId || controlId - ref.firstControlId >= ref.line->controls.size()) return false;
    const size_t index = controlId - ref.firstControlId;
    found = {ref, &ref.line->controls[index], index};
    return true;
  });
  return found;
}

// The field is zero-filled and takes at most size - 1 bytes, so a name is cut and always
// terminated: a 20-byte name in a 16-byte field keeps 15 bytes.
void CopyName(char* target, size_t size, const std::string& name) {
  std::memset(target, 0, size);
  std::memcpy(target, name.data(), std::min(name.size(), size - 1));
}

// The class is the top four bits of the type: MUX 0x70010001 is a list, VOLUME 0x50030001 is not.
bool IsList(const MixerControlModel& control) {
  return (control.type & MIXERCONTROL_CT_CLASS_MASK) == MIXERCONTROL_CT_CLASS_LIST;
}

// cMultipleItems: the items of a control that has several, else 0.
size_t ItemCount(const MixerControlModel& control) {
  return (control.flags & MIXERCONTROL_CONTROLF_MULTIPLE) ? control.items.size() : 0;
}

// A control without several items has one value per channel.
size_t EntriesPerChannel(const MixerControlModel& control) {
  return (control.flags & MIXERCONTROL_CONTROLF_MULTIPLE) ? control.items.size() : 1;
}

// The caller's cbStruct survives the clearing; the one model name fills both the short and long
// fields, cut to fit each. Every line is reported active.
void FillLine(MIXERLINEA& line, const LineRef& ref, UINT mixerId) {
  const DWORD size = line.cbStruct;
  std::memset(&line, 0, sizeof line);
  line.cbStruct = size;
  line.dwDestination = ref.destination;
  line.dwSource = ref.isSource ? ref.source : 0;
  line.dwLineID = ref.id;
  line.fdwLine = MIXERLINE_LINEF_ACTIVE | (ref.isSource ? MIXERLINE_LINEF_SOURCE : 0);
  line.dwComponentType = ref.line->componentType;
  line.cChannels = ref.line->channels;
  line.cConnections = ref.connections;
  line.cControls = static_cast<DWORD>(ref.line->controls.size());
  CopyName(line.szShortName, sizeof line.szShortName, ref.line->name);
  CopyName(line.szName, sizeof line.szName, ref.line->name);
  if (ref.line->componentType == MIXERLINE_COMPONENTTYPE_DST_WAVEIN) {
    line.Target.dwType = MIXERLINE_TARGETTYPE_WAVEIN;
    line.Target.dwDeviceID = mixerId;  // the wave-in device of the same index
  }
}

// Only minimum and maximum of Bounds are set, as signed values; Metrics stays zero.
void FillControl(MIXERCONTROLA& record, const MixerControlModel& control, DWORD controlId) {
  std::memset(&record, 0, sizeof record);
  record.cbStruct = sizeof record;
  record.dwControlID = controlId;
  record.dwControlType = control.type;
  record.fdwControl = control.flags;
  record.cMultipleItems = static_cast<DWORD>(ItemCount(control));
  CopyName(record.szShortName, sizeof record.szShortName, control.name);
  CopyName(record.szName, sizeof record.szName, control.name);
  record.Bounds.lMinimum = control.minimum;
  record.Bounds.lMaximum = control.maximum;
}

// The caller's array is stepped by its own cbmxctrl, which may be larger than MIXERCONTROLA;
// GetLineControls checks that it is at least that size.
MIXERCONTROLA& ControlAt(const MIXERLINECONTROLSA& controls, size_t index) {
  return *reinterpret_cast<MIXERCONTROLA*>(reinterpret_cast<char*>(controls.pamxctrl) + index * controls.cbmxctrl);
}

// A checked details record: which control, and how the caller's entries map onto its values.
struct DetailsRef {
  const MixerControlModel* control = nullptr;
  // The line's channel count, which is the stride of the control's values.
  DWORD lineChannels = 0;
  DWORD channels = 0;  // per item in the caller's array: 1 or the line's channel count
  size_t items = 1;    // entries per channel in either array

  // The entries the caller's array must hold: cChannels 2 and a 3-item mux give 6.
  size_t EntryCount() const { return channels * items; }
  // Where the value of item k, channel c sits among the control's values.
  size_t ValueIndex(size_t item, DWORD channel) const { return item * lineChannels + channel; }
};

// Checks a details record against the model before any entry is touched: the control must exist,
// cChannels must be 1 or the line's count, cMultipleItems must equal the control's item count, and
// each entry must be at least entrySize bytes. MMSYSERR_ERROR comes back when the model's own
// values do not number channels times entries.
MMRESULT CheckDetails(const MixerModel& model, const MIXERCONTROLDETAILS* details, DWORD flags, DWORD entrySize,
                      DetailsRef& out) {
  if ((flags & MIXER_OBJECTF_TYPEMASK) != MIXER_OBJECTF_MIXER) return MMSYSERR_INVALFLAG;
  const ControlRef found = FindControl(model, details->dwControlID);
  if (!found.control) return MIXERR_INVALCONTROL;
  const DWORD lineChannels = found.line.line->channels;
  if (details->cChannels != 1 && details->cChannels != lineChannels) return MMSYSERR_INVALPARAM;
  if (details->cMultipleItems != ItemCount(*found.control)) return MMSYSERR_INVALPARAM;
  if (details->cbDetails < entrySize) return MMSYSERR_INVALPARAM;
  out = {found.control, lineChannels, details->cChannels, EntriesPerChannel(*found.control)};
  // Only a multiple-item control with no items asks for no entries, and only then may paDetails be
  // null.
  if (out.EntryCount() > 0 && !details->paDetails) return MMSYSERR_INVALPARAM;
  if (found.control->values.size() != MixerValueCount(*found.control, lineChannels)) return MMSYSERR_ERROR;
  return MMSYSERR_NOERROR;
}

// Entries are stepped by the caller's cbDetails, which CheckDetails has held to at least the entry
// size.
char* EntryAt(const MIXERCONTROLDETAILS& details, size_t index) {
  return static_cast<char*>(details.paDetails) + index * details.cbDetails;
}

// Every channel of a single-select list has exactly one item on.
bool OneItemOnPerChannel(const std::vector<LONG>& values, DWORD channels, size_t items) {
  // Values are item-major with the channel count as stride, as ValueIndex lays them out: with 2
  // channels, item 1 channel 0 is index 2.
  for (DWORD channel = 0; channel < channels; ++channel) {
    size_t on = 0;
    for (size_t item = 0; item < items; ++item) on += values[item * channels + channel] != 0;
    if (on != 1) return false;
  }
  return true;
}

}  // namespace

size_t MixerValueCount(const MixerControlModel& control, DWORD channels) {
  // A 2-channel volume has 2 values; a 2-channel mux of 4 items has 8.
  return channels * EntriesPerChannel(control);
}

bool FindMixerControl(const MixerModel& model, DWORD controlId, MixerControlPlace& place) {
  const ControlRef found = FindControl(model, controlId);
  if (!found.control) return false;
  // Source is -1 for a control on a destination line.
  place = {found.line.destination, found.line.isSource ? static_cast<int>(found.line.source) : -1, found.index};
  return true;
}

// Only two queries are served: by component type, which finds the first line of that type in walk
// order, a destination before its sources, and by destination and source index, which finds only
// source lines.
MMRESULT MixerModelDriver::GetLineInfo(UINT mixerId, MIXERLINEA* line, DWORD flags) {
  if (!line || line->cbStruct < sizeof(MIXERLINEA)) return MMSYSERR_INVALPARAM;
  if ((flags & MIXER_OBJECTF_TYPEMASK) != MIXER_OBJECTF_MIXER) return MMSYSERR_INVALFLAG;
  MixerModel model;
  if (const MMRESULT result = Describe(mixerId, model); result != MMSYSERR_NOERROR) return result;
  LineRef found;
  switch (flags & MIXER_GETLINEINFOF_QUERYMASK) {
    case MIXER_GETLINEINFOF_COMPONENTTYPE:
      found = FindLine(model, [&](const LineRef& ref) { return ref.line->componentType == line->dwComponentType; });
      break;
    case MIXER_GETLINEINFOF_SOURCE:
      found = FindLine(model, [&](const LineRef& ref) {
        return ref.isSource && ref.destination == line->dwDestination && ref.source == line->dwSource;
      });
      break;
    default:
      return MMSYSERR_NOTSUPPORTED;
  }
  if (!found.line) return MIXERR_INVALLINE;
  FillLine(*line, found, mixerId);
  return MMSYSERR_NOERROR;
}

MMRESULT MixerModelDriver::GetLineControls(UINT mixerId, MIXERLINECONTROLSA* controls, DWORD flags) {
  if (!controls || controls->cbStruct < sizeof(MIXERLINECONTROLSA)) return MMSYSERR_INVALPARAM;
  if ((flags & MIXER_OBJECTF_TYPEMASK) != MIXER_OBJECTF_MIXER) return MMSYSERR_INVALFLAG;
  // The array must be present and each record at least a MIXERCONTROLA before anything is written
  // into it.
  if (controls->cbmxctrl < sizeof(MIXERCONTROLA) || !controls->pamxctrl) return MMSYSERR_INVALPARAM;
  MixerModel model;
  if (const MMRESULT result = Describe(mixerId, model); result != MMSYSERR_NOERROR) return result;
  const LineRef line = FindLine(model, [&](const LineRef& ref) { return ref.id == controls->dwLineID; });
  if (!line.line) return MIXERR_INVALLINE;
  const std::vector<MixerControlModel>& all = line.line->controls;
  switch (flags & MIXER_GETLINECONTROLSF_QUERYMASK) {
    case MIXER_GETLINECONTROLSF_ALL:
      // The array must hold exactly the line's controls, so its size is taken from GetLineInfo's
      // cControls.
      if (controls->cControls != all.size()) return MMSYSERR_INVALPARAM;
      for (size_t i = 0; i < all.size(); ++i)
        FillControl(ControlAt(*controls, i), all[i], line.firstControlId + static_cast<DWORD>(i));
      return MMSYSERR_NOERROR;
    case MIXER_GETLINECONTROLSF_ONEBYTYPE:
      if (controls->cControls < 1) return MMSYSERR_INVALPARAM;
      for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].type != controls->dwControlType) continue;
        // Only the first record is filled, with the first control of that type on the line.
        FillControl(ControlAt(*controls, 0), all[i], line.firstControlId + static_cast<DWORD>(i));
        return MMSYSERR_NOERROR;
      }
      return MIXERR_INVALCONTROL;
    default:
      return MMSYSERR_NOTSUPPORTED;
  }
}

MMRESULT MixerModelDriver::GetControlDetails(UINT mixerId, MIXERCONTROLDETAILS* details, DWORD flags) {
  if (!details || details->cbStruct < sizeof(MIXERCONTROLDETAILS)) return MMSYSERR_INVALPARAM;
  MixerModel model;
  if (const MMRESULT result = Describe(mixerId, model); result != MMSYSERR_NOERROR) return result;
  const DWORD query = flags & MIXER_GETCONTROLDETAILSF_QUERYMASK;
  if (query != MIXER_GETCONTROLDETAILSF_VALUE && query != MIXER_GETCONTROLDETAILSF_LISTTEXT)
    return MMSYSERR_NOTSUPPORTED;
  const bool listText = query == MIXER_GETCONTROLDETAILSF_LISTTEXT;
  DetailsRef ref;
  // List text entries are MIXERCONTROLDETAILS_LISTTEXTA records; values are one LONG each, the
  // size of both the BOOLEAN and the UNSIGNED records.
  const DWORD entrySize = listText ? sizeof(MIXERCONTROLDETAILS_LISTTEXTA) : sizeof(LONG);
  if (const MMRESULT result = CheckDetails(model, details, flags, entrySize, ref); result != MMSYSERR_NOERROR)
    return result;
  if (listText && !IsList(*ref.control)) return MMSYSERR_INVALPARAM;
  if (!listText && !ref.control->readable) return MMSYSERR_ERROR;
  for (size_t item = 0; item < ref.items; ++item) {
    for (DWORD channel = 0; channel < ref.channels; ++channel) {
      // With cChannels 1 only channel 0's value of each item is reported; with the line's count
      // every channel is.
      char* entry = EntryAt(*details, item * ref.channels + channel);
      if (listText) {
        auto* text = reinterpret_cast<MIXERCONTROLDETAILS_LISTTEXTA*>(entry);
        std::memset(text, 0, sizeof *text);
        // An entry past the control's item names stays blank.
        if (item < ref.control->items.size()) CopyName(text->szName, sizeof text->szName, ref.control->items[item]);
      } else {
        const LONG value = ref.control->values[ref.ValueIndex(item, channel)];
        std::memcpy(entry, &value, sizeof value);
      }
    }
  }
  // ValuesRead runs only after a value read, with all the control's values, not just those copied
  // out.
  if (!listText) ValuesRead(mixerId, details->dwControlID, ref.control->values);
  return MMSYSERR_NOERROR;
}

MMRESULT MixerModelDriver::SetControlDetails(UINT mixerId, MIXERCONTROLDETAILS* details, DWORD flags) {
  if (!details || details->cbStruct < sizeof(MIXERCONTROLDETAILS)) return MMSYSERR_INVALPARAM;
  if ((flags & MIXER_SETCONTROLDETAILSF_QUERYMASK) != MIXER_SETCONTROLDETAILSF_VALUE) return MMSYSERR_NOTSUPPORTED;
  MixerModel model;
  if (const MMRESULT result = Describe(mixerId, model); result != MMSYSERR_NOERROR) return result;
  DetailsRef ref;
  if (const MMRESULT result = CheckDetails(model, details, flags, sizeof(LONG), ref); result != MMSYSERR_NOERROR)
    return result;
  const MixerControlModel& control = *ref.control;
  const bool list = IsList(control);
  // Every slot is written below: the loops cover each item on each line channel, which
  // CheckDetails has matched to the value count.
  std::vector<LONG> values(control.values.size());
  for (size_t item = 0; item < ref.items; ++item) {
    for (DWORD channel = 0; channel < ref.lineChannels; ++channel) {
      // One entry for all channels gives each channel that value.
      LONG value;
      // With cChannels 1 on a 2-channel line, item 3 reads entry 3 for both channels; with
      // cChannels 2, item 3 channel 1 reads entry 7.
      std::memcpy(&value, EntryAt(*details, item * ref.channels + (ref.channels == 1 ? 0 : channel)), sizeof value);
      // A list entry becomes 0 or 1; any other value outside the control's bounds rejects the
      // whole set before Apply.
      if (list) value = value != 0;
      else if (value < control.minimum || value > control.maximum) return MIXERR_INVALVALUE;
      values[ref.ValueIndex(item, channel)] = value;
    }
  }
  // Any subclass but the multiple one counts as single-select: MUX 0x70010001 has subclass 0,
  // MIXER 0x71010001 the multiple one.
  const bool singleSelect = (control.type & MIXERCONTROL_CT_SUBCLASS_MASK) != MIXERCONTROL_CT_SC_LIST_MULTIPLE;
  if (list && singleSelect && !OneItemOnPerChannel(values, ref.lineChannels, ref.items)) return MIXERR_INVALVALUE;
  // Apply gets the full value vector, and its result is the call's result.
  return Apply(mixerId, details->dwControlID, values);
}
