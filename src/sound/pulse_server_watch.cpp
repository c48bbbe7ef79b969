#include "sound/pulse_server_watch.h"

namespace {
constexpr auto kRetryInterval = std::chrono::seconds(1);
}  // namespace

PulseServerWatch::PulseServerWatch(Told told)
    : told_(std::move(told)), client_([this](pa_context_state_t state) { Changed(state); }) {}

bool PulseServerWatch::WaitForFirstWord(std::chrono::milliseconds patience) const {
  return client_.WaitFor([this] { return told_once_; }, patience);
}

void PulseServerWatch::Changed(pa_context_state_t state) {
  if (state == PA_CONTEXT_READY) {
    pa_context_set_subscribe_callback(
        client_.Context(),
        [](pa_context*, pa_subscription_event_type_t, uint32_t, void* watch) { static_cast<PulseServerWatch*>(watch)->Read(); },
        this);
    const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK |
                                                          PA_SUBSCRIPTION_MASK_SERVER);
    pa_operation_unref(pa_context_subscribe(client_.Context(), mask, nullptr, nullptr));
    Read();
  } else if (!PA_CONTEXT_IS_GOOD(state)) {
    reading_ = 0;
    readAgain_ = false;
    if (answered_ || !told_once_) Tell(std::nullopt);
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
  reading_ = 3;
  pa_context* context = client_.Context();
  pa_operation_unref(pa_context_get_server_info(
      context,
      [](pa_context*, const pa_server_info* info, void* userdata) {
        auto* watch = static_cast<PulseServerWatch*>(userdata);
        if (info && info->default_sink_name) watch->read_.defaultSink = info->default_sink_name;
        watch->ReadDone();
      },
      this));
  pa_operation_unref(pa_context_get_source_info_list(
      context,
      [](pa_context*, const pa_source_info* info, int last, void* userdata) {
        auto* watch = static_cast<PulseServerWatch*>(userdata);
        if (last) return watch->ReadDone();
        watch->read_.sources.push_back(
            {info->name, info->description ? info->description : info->name, info->monitor_of_sink != PA_INVALID_INDEX});
      },
      this));
  pa_operation_unref(pa_context_get_sink_info_list(
      context,
      [](pa_context*, const pa_sink_info* info, int last, void* userdata) {
        auto* watch = static_cast<PulseServerWatch*>(userdata);
        if (last) return watch->ReadDone();
        watch->read_.sinks.push_back({info->name, info->description ? info->description : info->name,
                                      info->monitor_source_name ? info->monitor_source_name : ""});
      },
      this));
}

void PulseServerWatch::ReadDone() {
  if (reading_ == 0 || --reading_ > 0) return;
  if (readAgain_) {
    readAgain_ = false;
    Read();
    return;
  }
  Tell(read_);
}

void PulseServerWatch::Tell(const std::optional<ServerState>& state) {
  answered_ = state.has_value();
  told_(state);
  told_once_ = true;
  client_.Wake();
}
