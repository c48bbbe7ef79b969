#pragma once
// The recording input and its volume, through the mixer service. A mixer is named by the device
// index; every function looks the lines and controls up afresh, shows nothing and reports a
// failure only as false, leaving its outputs as they were unless said otherwise.
#include <string>
#include <vector>

#include "platform/mixer.h"

// Each mixer that answers, with its id; a mixer that does not is left out, so later ones move up
// a position: list position and mixer id can differ.
struct MixerDevice {
  int id;
  std::string name;
};
std::vector<MixerDevice> GetMixerDevices();

// The wave-in destination line and the first list-class control on it: the source selector,
// whose item k is source line k of that destination.
struct SourceSelector {
  MIXERLINEA line;
  DWORD controlId;
  DWORD channels;  // channels of the selector's values: 1 when it acts on all alike
  DWORD items;     // 0 unless the control has several items
};
bool FindSourceSelector(int mixerId, SourceSelector& selector);

// Appends the selector's item names in order.
bool GetMixerSourceNames(int mixerId, std::vector<std::string>& names);
// The first input that is on; with none on, source keeps its value and the result is true.
bool GetMixerSource(int mixerId, int& source);
// Turns that input on and every other off (all off for a source beyond the last item).
bool SetMixerSource(int mixerId, int source);

// The input's fader: minimum and maximum are written once the fader is found, even when its
// value then cannot be read.
bool GetSourceVolume(int mixerId, int source, int& minimum, int& maximum, int& value);
bool SetSourceVolume(int mixerId, int source, int value);
