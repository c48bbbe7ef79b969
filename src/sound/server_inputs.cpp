#include "sound/server_inputs.h"

#include "core/format_catalogue.h"

namespace {
ListedDevice Source(const std::string& name, const std::string& description) {
  return {"source:" + name, {description, "", name, PulseControlName(name), kAllFormatFlags}};
}
}  // namespace

std::vector<ListedDevice> ListServerInputs(const ServerState& state) {
  // The default input through the server's library too, which follows the desktop's default; its
  // mixer is ALSA's default control, which does the same.
  std::vector<ListedDevice> listed{{"default", {"Default capture device", "", "", "default", kAllFormatFlags}}};
  for (const ServerSource& source : state.sources)
    if (!source.monitor) listed.push_back(Source(source.name, source.description));
  for (const ServerSink& sink : state.sinks)
    if (!sink.monitor.empty()) listed.push_back(Source(sink.monitor, "Sound of " + sink.description));
  for (const ServerSink& sink : state.sinks) {
    if (sink.name != state.defaultSink || sink.monitor.empty()) continue;
    // Keyed apart from the monitor it stands for now, so that it keeps its index when the
    // default output changes.
    ListedDevice playing = Source(sink.monitor, "What the computer plays");
    playing.key = "default-output";
    listed.push_back(playing);
  }
  return listed;
}

std::string PulseControlName(const std::string& source) {
  std::string quoted = "pulse:DEVICE=\"";
  for (char c : source) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}
