/*
 * Shows a server source as a wave-in mixer: one Input selector whose items are the source's ports,
 * and one volume fader per item. The dialog's writes go back to the server as requests kept in
 * requests_ until answered. What was written is kept per source in written_ and laid over the
 * server's state by Shown until a read of the state asked after the answer shows it. Volume writes
 * are paced by interval_, and a volume written while the interval runs waits for it to end.
 */
#include "sound/pulse_mixer.h"

#include <algorithm>

#include "platform/log.h"

namespace {
constexpr DWORD kDestinationChannels = 2;

std::string InputName(const ServerPort& port) {
  return port.available ? port.description : port.description + " (unplugged)";
}

}  // namespace

MixerModel SourceMixerModel(const ServerSource& source) {
  MixerControlModel selector;
  selector.type = MIXERCONTROL_CONTROLTYPE_MUX;
  selector.flags = MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE;
  selector.name = "Input";
  // An index past the last port matches no item, so with three ports and none active every
  // selector value is off.
  size_t active = source.ports.empty() ? 0 : source.ports.size();  // none, unless one is active
  for (size_t k = 0; k < source.ports.size(); ++k) {
    selector.items.push_back(InputName(source.ports[k]));
    if (source.ports[k].name == source.activePort) active = k;
  }
  if (selector.items.empty()) selector.items.push_back("Capture");
  // Each item takes two values, on only for the active item of an unmuted source: with two ports
  // and the second active they are {0,0,1,1}.
  for (size_t k = 0; k < selector.items.size(); ++k)
    selector.values.insert(selector.values.end(), kDestinationChannels, !source.muted && k == active);

  MixerControlModel fader;
  fader.type = MIXERCONTROL_CONTROLTYPE_VOLUME;
  fader.minimum = 0;
  // A source amplified beyond full volume is shown as it is, rather than cut back.
  const auto loudest = std::max_element(source.volume.begin(), source.volume.end());
  // A source at one and a half times kServerVolumeNorm gets that as its maximum, and never less
  // than kServerVolumeNorm.
  fader.maximum = static_cast<LONG>(std::max(kServerVolumeNorm, loudest == source.volume.end() ? 0 : *loudest));
  fader.values.assign(source.volume.begin(), source.volume.end());
  if (fader.values.empty()) fader.values.push_back(0);

  MixerDestinationModel destination;
  destination.line = {MIXERLINE_COMPONENTTYPE_DST_WAVEIN, kDestinationChannels, "Capture", {selector}};
  // Every item gets its own line carrying the same fader values, all showing the one volume of the
  // source.
  for (const std::string& item : selector.items) {
    fader.name = item + " Volume";
    destination.sources.push_back(
        {MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED, static_cast<DWORD>(fader.values.size()), item, {fader}});
  }
  return {{destination}};
}

namespace {
// The server's source that device records now.
const ServerSource* SourceNow(const PulseServerWatch& server, const CaptureDevice& device) {
  // Null when the server has not answered yet or no source is found for the device.
  return server.State() ? server.State()->FindSource(server.State()->SourceOf(device)) : nullptr;
}
}  // namespace

PulseMixer::PulseMixer(PulseServerWatch& server) : server_(server) {
  PulseClient::Lock lock(server_.Client());
  interval_.emplace(server_.Client(), [this] { IntervalOver(); });
}

PulseMixer::~PulseMixer() {
  PulseClient::Lock lock(server_.Client());
  // Pending requests are cancelled so that an answer cannot call into a freed mixer.
  for (Request& request : requests_) {
    pa_operation_cancel(request.operation);
    pa_operation_unref(request.operation);
  }
  interval_.reset();
}

MMRESULT PulseMixer::Describe(const CaptureDevice& device, MixerModel& model) {
  PulseClient::Lock lock(server_.Client());
  const ServerSource* source = SourceNow(server_, device);
  if (!source) return MMSYSERR_NODRIVER;
  model = SourceMixerModel(Shown(*source));
  return MMSYSERR_NOERROR;
}

MMRESULT PulseMixer::Apply(const CaptureDevice& device, DWORD controlId, const std::vector<LONG>& values) {
  PulseClient::Lock lock(server_.Client());
  const ServerSource* found = SourceNow(server_, device);
  if (!found) return MMSYSERR_NODRIVER;
  const ServerSource source = Shown(*found);
  MixerControlPlace place;
  if (!FindMixerControl(SourceMixerModel(source), controlId, place)) return MIXERR_INVALCONTROL;
  Written& written = written_[source.name];
  // Writes the server has already shown are forgotten, so this write starts a fresh record.
  if (!Unseen(written)) written = {};
  if (place.source >= 0) {
    // The dialog writes back what it has just read. With the server's news of another program's
    // change on its way when it read, and come since, that would undo the change: what was just
    // read is what the source held then, and needs no writing.
    if (const auto read = volumeRead_.find(source.name); read != volumeRead_.end()) {
      // The read is consumed either way, so only the first write after a read can be taken as its
      // echo.
      const bool echo = read->second == values;
      volumeRead_.erase(read);
      if (echo) return MMSYSERR_NOERROR;
    }
    written.volume.assign(values.begin(), values.end());
    SendVolume(source.name, written);
    return MMSYSERR_NOERROR;
  }
  // The selector is single-select: the one input on is the port to record from.
  size_t on = 0;
  while ((on + 1) * kDestinationChannels <= values.size() && values[on * kDestinationChannels] == 0) ++on;
  if (on < source.ports.size() && source.ports[on].name != source.activePort) {
    written.port = source.ports[on].name;
    Ask(source.name, written, [&](pa_context* context, pa_context_success_cb_t answer, void* request) {
      return pa_context_set_source_port_by_name(context, source.name.c_str(), written.port.c_str(), answer, request);
    });
  }
  // Any write to the selector of a muted source unmutes it.
  if (source.muted) {
    written.unmuted = true;
    Ask(source.name, written, [&](pa_context* context, pa_context_success_cb_t answer, void* request) {
      return pa_context_set_source_mute_by_name(context, source.name.c_str(), 0, answer, request);
    });
  }
  return MMSYSERR_NOERROR;
}

void PulseMixer::ValuesRead(const CaptureDevice& device, DWORD controlId, const std::vector<LONG>& values) {
  PulseClient::Lock lock(server_.Client());
  const ServerSource* source = SourceNow(server_, device);
  MixerControlPlace place;
  // Only fader reads are kept, since only fader writes are compared against them.
  if (source && FindMixerControl(SourceMixerModel(Shown(*source)), controlId, place) && place.source >= 0)
    volumeRead_[source->name] = values;
}

bool PulseMixer::Unseen(const Written& written) const {
  // A write still counts as unseen while answers are pending, while a volume waits for the
  // interval to end, or while the newest state was asked for no later than the last answer, so it
  // cannot yet reflect the write.
  return written.unanswered > 0 || written.volumeUnsent || server_.StateAskedAt() <= written.answeredAt;
}

ServerSource PulseMixer::Shown(const ServerSource& source) {
  ServerSource shown = source;
  const auto found = written_.find(source.name);
  if (found == written_.end()) return shown;
  const Written& written = found->second;
  if (!Unseen(written)) {
    // Once seen, the server's own state is shown as it is.
    written_.erase(found);
    return shown;
  }
  if (!written.volume.empty()) shown.volume = written.volume;
  if (!written.port.empty()) shown.activePort = written.port;
  if (written.unmuted) shown.muted = false;
  return shown;
}

void PulseMixer::SendVolume(const std::string& source, Written& written) {
  // Within the interval only the newest volume is kept, and it is sent when the interval ends.
  if (interval_->IsSet()) {
    written.volumeUnsent = true;
    return;
  }
  written.volumeUnsent = false;
  pa_cvolume volume;
  pa_cvolume_init(&volume);
  // Values beyond PA_CHANNELS_MAX are dropped.
  volume.channels = static_cast<uint8_t>(std::min<size_t>(written.volume.size(), PA_CHANNELS_MAX));
  std::copy_n(written.volume.begin(), volume.channels, volume.values);
  Ask(source, written, [&](pa_context* context, pa_context_success_cb_t answer, void* request) {
    return pa_context_set_source_volume_by_name(context, source.c_str(), &volume, answer, request);
  });
  interval_->Set(kWriteInterval);
}

void PulseMixer::IntervalOver() {
  for (auto& [source, written] : written_)
    if (written.volumeUnsent) SendVolume(source, written);
}

template <class Send>
void PulseMixer::Ask(const std::string& source, Written& written, Send send) {
  // The request's address is the answer's userdata, so the request has to stay in place until
  // Answered removes it.
  Request& request = requests_.emplace_back(Request{this, source});
  request.operation = send(
      server_.Client().Context(),
      [](pa_context*, int, void* userdata) {
        auto& answered = *static_cast<Request*>(userdata);
        answered.mixer->Answered(answered);
      },
      &request);
  if (request.operation) {
    ++written.unanswered;
    return;
  }
  // Refused: what the server reads next is the truth.
  LogWarning(LogLayer::kSound, "The sound server refused a change of the source " + source + ": " +
                                   pa_strerror(pa_context_errno(server_.Client().Context())));
  requests_.pop_back();
  // After a refusal, the next read of the state is taken as the truth.
  written.answeredAt = server_.ReadsBegun();
}

void PulseMixer::Answered(Request& request) {
  if (const auto found = written_.find(request.source); found != written_.end()) {
    --found->second.unanswered;
    // Stamped with ReadsBegun, so that only a read asked after this answer counts as having seen
    // the write.
    found->second.answeredAt = server_.ReadsBegun();
  }
  pa_operation_unref(request.operation);
  requests_.remove_if([&](const Request& other) { return &other == &request; });
}
