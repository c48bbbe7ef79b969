/*
 * Follows the sound server over the shared client: once connected it subscribes to news of
 * sources, sinks and the server, and any news starts a full read. A read sends three requests,
 * counted in reading_. When the last answer is in, the gathered state is stored, told to the
 * constructor's callback and to the followers, and waiters are woken. Refused reads and lost
 * connections are tried again after kRetryInterval.
 */
#include "sound/pulse_server_watch.h"

#include "platform/log.h"

namespace {
constexpr auto kRetryInterval = std::chrono::seconds(1);

// A port counts as available unless the server says it is not, so one of unknown availability
// stays selectable; missing descriptions fall back to names.
ServerSource SourceOf(const pa_source_info& info) {
  ServerSource source;
  source.name = info.name;
  source.description = info.description ? info.description : info.name;
  source.monitor = info.monitor_of_sink != PA_INVALID_INDEX;
  for (uint32_t i = 0; i < info.n_ports; ++i) {
    const pa_source_port_info& port = *info.ports[i];
    source.ports.push_back({port.name, port.description ? port.description : port.name,
                            port.available != PA_PORT_AVAILABLE_NO});
  }
  if (info.active_port) source.activePort = info.active_port->name;
  source.volume.assign(info.volume.values, info.volume.values + info.volume.channels);
  source.muted = info.mute != 0;
  return source;
}
}  // namespace

PulseServerWatch::PulseServerWatch(Told told)
    : told_(std::move(told)), client_([this](pa_context_state_t state) { Changed(state); }) {}

bool PulseServerWatch::WaitForFirstWord(std::chrono::milliseconds patience) const {
  return client_.WaitFor([this] { return told_once_; }, patience);
}

int PulseServerWatch::Follow(std::function<void(const ServerState&)> follower) {
  // The counter is raised before use, so ids start at 1 and 0 names no follower.
  followers_.emplace(++lastFollower_, std::move(follower));
  return lastFollower_;
}

void PulseServerWatch::Unfollow(int id) { followers_.erase(id); }

void PulseServerWatch::Changed(pa_context_state_t state) {
  if (state == PA_CONTEXT_READY) {
    // Every piece of news, whatever its type or index, starts a whole read.
    pa_context_set_subscribe_callback(
        client_.Context(),
        [](pa_context*, pa_subscription_event_type_t, uint32_t, void* watch) { static_cast<PulseServerWatch*>(watch)->Read(); },
        this);
    const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK |
                                                          PA_SUBSCRIPTION_MASK_SERVER);
    // Without the server's news the list would never change again: a server that refuses them
    // is tried again as one that went.
    if (pa_operation* subscribe = pa_context_subscribe(client_.Context(), mask, nullptr, nullptr)) {
      pa_operation_unref(subscribe);
      Read();
      return;
    }
    LogWarning(LogLayer::kSound, std::string("The sound server refused its news of devices: ") +
                                     pa_strerror(pa_context_errno(client_.Context())));
    // Disconnecting lands in the branch below, which tells the server as gone and reconnects
    // later.
    pa_context_disconnect(client_.Context());
  } else if (!PA_CONTEXT_IS_GOOD(state)) {
    // Told once as it goes, not at each try while there is none.
    if (state_) LogWarning(LogLayer::kSound, "The sound server is gone; its devices are not listed until it is back");
    // The dead connection's answers will not come; with reading_ at 0, ReadDone ignores any late
    // one.
    reading_ = 0;
    readAgain_ = false;
    // A watch that never reached a server still tells nothing once, so WaitForFirstWord returns at
    // the first failed try.
    if (state_ || !told_once_) Tell(std::nullopt);
    client_.After(kRetryInterval, [this] { client_.Reconnect(); });
  }
}

// One read at a time: news that comes while one runs reads once more after it.
void PulseServerWatch::Read() {
  if (reading_ > 0) {
    readAgain_ = true;
    return;
  }
  read_ = {};
  readFailed_ = false;
  ++readsBegun_;
  pa_context* context = client_.Context();
  Ask(pa_context_get_server_info(
      context,
      [](pa_context*, const pa_server_info* info, void* userdata) {
        auto* watch = static_cast<PulseServerWatch*>(userdata);
        if (!info) watch->readFailed_ = true;
        if (info && info->default_sink_name) watch->read_.defaultSink = info->default_sink_name;
        if (info && info->default_source_name) watch->read_.defaultSource = info->default_source_name;
        watch->ReadDone();
      },
      this));
  Ask(pa_context_get_source_info_list(
      context,
      [](pa_context*, const pa_source_info* info, int last, void* userdata) {
        auto* watch = static_cast<PulseServerWatch*>(userdata);
        if (last < 0) watch->readFailed_ = true;
        // A list answer comes once per entry, then once more with last nonzero (negative on
        // error); only that final call answers the request.
        if (last) return watch->ReadDone();
        watch->read_.sources.push_back(SourceOf(*info));
      },
      this));
  Ask(pa_context_get_sink_info_list(
      context,
      [](pa_context*, const pa_sink_info* info, int last, void* userdata) {
        auto* watch = static_cast<PulseServerWatch*>(userdata);
        if (last < 0) watch->readFailed_ = true;
        if (last) return watch->ReadDone();
        watch->read_.sinks.push_back({info->name, info->description ? info->description : info->name,
                                      info->monitor_source_name ? info->monitor_source_name : "",
                                      info->state == PA_SINK_RUNNING});
      },
      this));
  // With none of the three requests accepted no answer will come, so the refusal is handled here;
  // with some accepted, readFailed_ is already set and the last answer refuses the read.
  if (reading_ == 0) Refused();
}

void PulseServerWatch::Ask(pa_operation* operation) {
  if (!operation) {
    readFailed_ = true;
    return;
  }
  ++reading_;
  pa_operation_unref(operation);
}

// What was read before stays; a connection that failed is the state callback's to mend.
void PulseServerWatch::Refused() {
  LogWarning(LogLayer::kSound, std::string("The sound server did not answer a read of its devices (") +
                                   pa_strerror(pa_context_errno(client_.Context())) + "); the list stays as it was");
  readAgain_ = false;
  client_.After(kRetryInterval, [this] {
    // A lost connection is tried again through Changed instead, and a read that news started
    // meanwhile makes this one unneeded.
    if (client_.State() == PA_CONTEXT_READY && reading_ == 0) Read();
  });
}

void PulseServerWatch::ReadDone() {
  if (reading_ == 0 || --reading_ > 0) return;  // a read the connection's end has cancelled
  if (readFailed_) return Refused();
  if (readAgain_) {
    readAgain_ = false;
    Read();
    return;
  }
  // Reads run one at a time, so readsBegun_ is this read's number: with reads 1 to 3 begun, read 3
  // finishing sets 3, which shows anything done on the server while the count was 2.
  stateAskedAt_ = readsBegun_;
  Tell(read_);
}

void PulseServerWatch::Tell(const std::optional<ServerState>& state) {
  state_ = state;
  // Only real states reach the followers; the constructor's callback also hears that the server is
  // gone.
  if (told_) told_(state);
  if (state)
    for (const auto& [id, follower] : followers_) follower(*state);
  told_once_ = true;
  client_.Wake();
}
