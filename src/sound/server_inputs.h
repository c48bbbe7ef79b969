#pragma once
// What a sound server has for recording, and the capture devices that makes.
#include <cstdint>
#include <string>
#include <vector>

#include "sound/capture_devices.h"

// One of a source's inputs (a jack, a built-in microphone), as the server calls it a port.
struct ServerPort {
  std::string name;
  std::string description;
  bool available = true;  // false: nothing is plugged into its jack
};

struct ServerSource {
  std::string name;
  std::string description;
  bool monitor = false;  // the monitor of one of the server's outputs
  std::vector<ServerPort> ports;  // in the server's order; none for a monitor
  std::string activePort;
  std::vector<uint32_t> volume;  // per channel; kServerVolumeNorm is full volume
  bool muted = false;
};

struct ServerSink {
  std::string name;
  std::string description;
  std::string monitor;  // the name of its monitor source
  bool playing = false;  // something plays into it now
};

struct ServerState {
  std::string defaultSink;
  std::string defaultSource;
  std::vector<ServerSource> sources;  // in the server's order
  std::vector<ServerSink> sinks;

  const ServerSource* FindSource(const std::string& name) const;
  // The source a device of the server records now: its own, or the default input's or the
  // default output's monitor, which move with the desktop's defaults; "" when there is none.
  std::string SourceOf(const CaptureDevice& device) const;
};

// The server's volume of a channel at full, unamplified level.
constexpr uint32_t kServerVolumeNorm = 0x10000;

// The devices while a server answers: the desktop's default input first, followed wherever it
// goes; then every microphone and line-in by its description; then every output's monitor, named
// for the output; last, what the default output plays, followed from output to output. The
// followers' whole names say what they record now. The server converts, so each records in
// every catalogue format.
std::vector<ListedDevice> ListServerInputs(const ServerState& state);
