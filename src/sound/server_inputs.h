#pragma once
// What a sound server has for recording, and the capture devices that makes.
#include <string>
#include <vector>

#include "sound/capture_devices.h"

struct ServerSource {
  std::string name;
  std::string description;
  bool monitor = false;  // the monitor of one of the server's outputs
};

struct ServerSink {
  std::string name;
  std::string description;
  std::string monitor;  // the name of its monitor source
};

struct ServerState {
  std::string defaultSink;
  std::vector<ServerSource> sources;  // in the server's order
  std::vector<ServerSink> sinks;
};

// The devices while a server answers: the desktop's default input first, followed wherever it
// goes; then every microphone and line-in by its description; then every output's
// monitor, named for the output; last, what the default output plays, as that output's monitor.
// The server converts, so each records in every catalogue format.
std::vector<ListedDevice> ListServerInputs(const ServerState& state);

// ALSA's control (mixer) of one of the server's sources: pulse:DEVICE="<name>", quoted and
// escaped as ALSA's configuration reads a string.
std::string PulseControlName(const std::string& source);
