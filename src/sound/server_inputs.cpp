/*
 * Turns a ServerState into the list of capture devices and tells which source a device records
 * now. Fixed sources are keyed "source:" plus the source's name and the followers by fixed keys,
 * and the followers' whole names carry what they record now in parentheses.
 */
#include "sound/server_inputs.h"

#include "core/format_catalogue.h"

namespace {
ListedDevice Device(std::string key, ServerInput input, const std::string& name, const std::string& wholeName,
                    const std::string& source = "") {
  CaptureDevice device;
  device.name = name;
  device.wholeName = wholeName;
  device.input = input;
  device.source = source;
  device.formats = kAllFormatFlags;
  return {std::move(key), device};
}

// "name (what it records now)", or the name alone when the server names nothing there.
std::string Naming(const std::string& name, const std::string& now) { return now.empty() ? name : name + " (" + now + ")"; }
}  // namespace

const ServerSource* ServerState::FindSource(const std::string& name) const {
  for (const ServerSource& source : sources)
    if (source.name == name) return &source;
  return nullptr;
}

std::string ServerState::SourceOf(const CaptureDevice& device) const {
  switch (device.input) {
    case ServerInput::kSource: return device.source;
    case ServerInput::kDefaultInput:
    case ServerInput::kDefaultInputAndOutput: return defaultSource;  // its mixer is the microphone's
    case ServerInput::kDefaultOutput:
      // A default sink missing from the list, or one without a monitor, gives "".
      for (const ServerSink& sink : sinks)
        if (sink.name == defaultSink) return sink.monitor;
      return {};
    case ServerInput::kNone: break;
  }
  return {};
}

std::vector<ListedDevice> ListServerInputs(const ServerState& state) {
  // A default source absent from the list, or none named, leaves input null; the default device is
  // listed anyway, its whole name then just its name.
  const ServerSource* input = state.FindSource(state.defaultSource);
  std::vector<ListedDevice> listed{Device("default", ServerInput::kDefaultInput, "Default capture device",
                                          Naming("Default capture device", input ? input->description : ""))};
  // Monitors are skipped here and listed through their sinks below, named for the output; a sink
  // without a monitor gives none.
  for (const ServerSource& source : state.sources)
    if (!source.monitor)
      listed.push_back(Device("source:" + source.name, ServerInput::kSource, source.description, source.description,
                              source.name));
  for (const ServerSink& sink : state.sinks)
    if (!sink.monitor.empty())
      listed.push_back(Device("source:" + sink.monitor, ServerInput::kSource, "Sound of " + sink.description,
                              "Sound of " + sink.description, sink.monitor));
  for (const ServerSink& sink : state.sinks) {
    // Only the sink named as default, and only with a monitor, yields the two followers, so with
    // no default output neither is listed.
    if (sink.name != state.defaultSink || sink.monitor.empty()) continue;
    // Keyed apart from the monitor it stands for now, so that it keeps its index when the
    // default output changes.
    listed.push_back(Device("default-output", ServerInput::kDefaultOutput, "What the computer plays",
                            Naming("What the computer plays", sink.description)));
    // Without a default input, both stays empty and Naming leaves the name alone; with input "Mic"
    // and output "Speakers" the whole name reads "Microphone and what the computer plays (Mic and
    // Speakers)".
    const std::string both = input ? input->description + " and " + sink.description : "";
    listed.push_back(Device("default-input-and-output", ServerInput::kDefaultInputAndOutput,
                            "Microphone and computer", Naming("Microphone and what the computer plays", both)));
  }
  return listed;
}
