#include "sound/server_recording.h"

#include <algorithm>
#include <utility>

#include "platform/log.h"
#include "sound/capture_patience.h"

namespace {
// The server hands sound over in fragments this long: ten wake-ups a second, on its side and on
// ours, as for a stream through ALSA. A stop waits for the fragment still on its way.
constexpr pa_usec_t kFragmentMicroseconds = 100000;
// While nobody sees the take: two wake-ups a second, on its side and on ours.
constexpr pa_usec_t kUnhurriedFragmentMicroseconds = 500000;

template <class Self>
Self* Of(void* userdata) {
  return static_cast<Self*>(userdata);
}
}  // namespace

// One stream of the recording: the first, and while the default output changes, the next.
struct ServerRecording::Leg {
  ServerRecording* recording = nullptr;
  pa_stream* stream = nullptr;
  std::string source;
  bool ready = false;
  bool ended = false;
  uint64_t readBytes = 0;
  bool superseded = false;
  std::optional<uint64_t> cutoff;  // what it reads beyond this was sampled after it was superseded
  std::vector<uint8_t> waiting;    // read while a leg before it still hands its sound on
  PulseClient::Request timingAnswer;

  ~Leg() {
    if (!stream) return;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
  }
};

ServerRecording::ServerRecording(PulseServerWatch& server, const CaptureDevice& device, const pa_sample_spec& sampleFormat,
                                 Listener& listener)
    : server_(server),
      client_(server.Client()),
      device_(device),
      spec_(sampleFormat),
      listener_(listener),
      fragmentMicroseconds_(kFragmentMicroseconds) {}

ServerRecording::~ServerRecording() {
  PulseClient::Lock lock(client_);
  if (follower_) server_.Unfollow(follower_);
  legs_.clear();
  retired_.clear();
  startAnswer_.Reset();
  timingAnswer_.Reset();
  noOutput_.reset();
  switchDue_.reset();
  sweep_.reset();
}

MMRESULT ServerRecording::Connect() {
  // A server that does not answer in time counts as not there.
  client_.WaitFor(
      [this] {
        return !PA_CONTEXT_IS_GOOD(client_.State()) || (client_.State() == PA_CONTEXT_READY && server_.State());
      },
      kGiveUpAfter);
  {
    PulseClient::Lock lock(client_);
    if (client_.State() != PA_CONTEXT_READY || !server_.State()) return MMSYSERR_NODRIVER;
    const std::string source = server_.State()->SourceOf(device_);
    if (device_.input != ServerInput::kDefaultInput && source.empty()) return MMSYSERR_NODRIVER;
    if (!Open(source)) return MMSYSERR_ERROR;
    noOutput_.emplace(client_, [this] {
      if (legs_.empty() || legs_.front()->ended) Ended();
    });
    switchDue_.emplace(client_, [this] {
      if (!legs_.empty() && legs_.front()->superseded) Retire();
    });
    sweep_.emplace(client_, [this] { retired_.clear(); });
    if (device_.input == ServerInput::kDefaultOutput)
      follower_ = server_.Follow([this](const ServerState& state) { Follow(state); });
  }
  const auto created = [this] {
    return legs_.empty() || pa_stream_get_state(legs_.front()->stream) != PA_STREAM_CREATING;
  };
  client_.WaitFor(created, kGiveUpAfter);
  PulseClient::Lock lock(client_);
  if (legs_.empty()) return MMSYSERR_NODRIVER;
  switch (pa_stream_get_state(legs_.front()->stream)) {
    case PA_STREAM_READY: return MMSYSERR_NOERROR;
    case PA_STREAM_CREATING: return MMSYSERR_NODRIVER;  // the server did not answer
    default: return pa_context_errno(client_.Context()) == PA_ERR_NOENTITY ? MMSYSERR_NODRIVER : MMSYSERR_ERROR;
  }
}

ServerRecording::Leg* ServerRecording::Open(const std::string& source) {
  auto leg = std::make_unique<Leg>();
  leg->recording = this;
  leg->source = source;
  leg->stream = pa_stream_new(client_.Context(), "Recording", &spec_, nullptr);
  if (!leg->stream) return nullptr;
  pa_stream_set_state_callback(
      leg->stream, [](pa_stream*, void* self) { Of<Leg>(self)->recording->StateChanged(*Of<Leg>(self)); }, leg.get());
  pa_stream_set_read_callback(
      leg->stream, [](pa_stream*, size_t, void* self) { Of<Leg>(self)->recording->Readable(*Of<Leg>(self)); },
      leg.get());
  const pa_buffer_attr buffer = BufferAttributes();
  // The default input is moved by the server wherever the desktop's default goes; any other
  // stream stays on its source.
  const bool followedByServer = device_.input == ServerInput::kDefaultInput;
  const auto flags = static_cast<pa_stream_flags_t>((followedByServer ? 0 : PA_STREAM_DONT_MOVE) |
                                                    PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
  if (pa_stream_connect_record(leg->stream, followedByServer ? nullptr : source.c_str(), &buffer, flags) < 0)
    return nullptr;
  legs_.push_back(std::move(leg));
  return legs_.back().get();
}

pa_buffer_attr ServerRecording::BufferAttributes() const {
  pa_buffer_attr buffer;
  buffer.maxlength = buffer.tlength = buffer.prebuf = buffer.minreq = static_cast<uint32_t>(-1);
  buffer.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(fragmentMicroseconds_, &spec_));
  return buffer;
}

std::chrono::milliseconds ServerRecording::InFlightWait() const {
  return kLongestInFlightWait +
         std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::microseconds(fragmentMicroseconds_ - kFragmentMicroseconds));
}

void ServerRecording::SetUnhurried(bool unhurried) {
  PulseClient::Lock lock(client_);
  const pa_usec_t fragment = unhurried ? kUnhurriedFragmentMicroseconds : kFragmentMicroseconds;
  if (fragment == fragmentMicroseconds_) return;
  fragmentMicroseconds_ = fragment;
  const pa_buffer_attr buffer = BufferAttributes();
  // Unanswered: a stream the server does not change keeps its fragments, and records as before.
  for (const auto& leg : legs_)
    if (pa_operation* set = pa_stream_set_buffer_attr(leg->stream, &buffer, nullptr, nullptr))
      pa_operation_unref(set);
}

MMRESULT ServerRecording::Start() {
  // A stream opened for an output that became the default while the take was paused may still
  // be connecting.
  client_.WaitFor([this] { return gone_ || legs_.empty() || legs_.front()->ready || legs_.front()->ended; },
                  kGiveUpAfter);
  {
    PulseClient::Lock lock(client_);
    if (gone_ || legs_.empty() || !legs_.front()->ready) return MMSYSERR_NODRIVER;
    if (delivering_) return MMSYSERR_NOERROR;
    started_ = false;
    // The server answers before it sends the first sound after the cork, so from the answer on
    // all that comes is new. The take's time runs from there: an output that had already sent
    // its next seconds on before the take (a virtual output of PulseAudio's, which renders two
    // seconds ahead while nothing asks them for less) sends nothing for that long, which is sound
    // the take lacks as surely as after a stall. Unless nothing plays into it: then what it
    // rendered ahead was silence, which the take gets in its place.
    const bool asked = startAnswer_.Set(pa_stream_cork(
        legs_.front()->stream, 0,
        [](pa_stream*, int success, void* userdata) {
          auto* self = Of<ServerRecording>(userdata);
          self->started_ = true;
          self->delivering_ = success && !self->gone_;
          if (self->delivering_) self->listener_.Heard(self->handedOn_ / pa_frame_size(&self->spec_));
          self->idleStart_.reset();
          if (self->delivering_ && self->RecordsAnIdleOutput())
            self->idleStart_ = IdleStart{std::chrono::steady_clock::now(), self->handedOn_};
          self->client_.Wake();
        },
        this));
    if (!asked) {
      Ended();
      return MMSYSERR_NODRIVER;
    }
    for (size_t i = 1; i < legs_.size(); ++i)
      if (legs_[i]->ready) Uncork(*legs_[i]);
  }
  const bool answered = client_.WaitFor([this] { return started_ || gone_; }, kGiveUpAfter);
  PulseClient::Lock lock(client_);
  if (!answered) Ended();  // a server that does not answer is as good as gone
  if (gone_) return MMSYSERR_NODRIVER;
  return delivering_ ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

// What was sampled before the stop may still be on its way: the stream's latency says how much
// stands between what was read and the sound sampled now. That much more is waited for and
// read, and nothing sampled later.
bool ServerRecording::Stop() {
  std::chrono::steady_clock::time_point deadline;
  {
    PulseClient::Lock lock(client_);
    deadline = std::chrono::steady_clock::now() + InFlightWait();
  }
  const auto left = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  };
  Leg* draining = nullptr;
  const auto stillThere = [&] {
    return std::any_of(legs_.begin(), legs_.end(), [&](const auto& leg) { return leg.get() == draining; });
  };
  {
    PulseClient::Lock lock(client_);
    if (!delivering_ || legs_.empty()) return false;
    draining = legs_.front().get();
    timingRead_ = false;
    timingAnswer_.Set(pa_stream_update_timing_info(
        draining->stream,
        [](pa_stream*, int, void* userdata) {
          auto* self = Of<ServerRecording>(userdata);
          self->timingRead_ = true;
          self->client_.Wake();
        },
        this));
    draining_ = true;
    Readable(*draining);
  }
  client_.WaitFor([&] { return timingRead_ || gone_ || !stillThere(); }, left());
  uint64_t sampledBeforeStop = 0;
  {
    PulseClient::Lock lock(client_);
    if (timingRead_ && stillThere()) sampledBeforeStop = draining->readBytes + LatencyBytes(draining->stream);
  }
  client_.WaitFor([&] { return gone_ || !stillThere() || draining->readBytes >= sampledBeforeStop; }, left());
  PulseClient::Lock lock(client_);
  delivering_ = false;
  draining_ = false;
  for (const auto& leg : legs_) {
    if (gone_) break;
    if (!leg->ready || leg->ended) continue;
    if (pa_operation* cork = pa_stream_cork(leg->stream, 1, nullptr, nullptr))
      pa_operation_unref(cork);
    else
      Ended();  // a server that refuses the pause can give no more either
  }
  return true;
}

bool ServerRecording::Listed(const Leg& leg) const {
  return std::any_of(legs_.begin(), legs_.end(), [&](const auto& listed) { return listed.get() == &leg; });
}

uint64_t ServerRecording::LatencyBytes(pa_stream* stream) const {
  pa_usec_t latency = 0;
  int negative = 0;
  if (pa_stream_get_latency(stream, &latency, &negative) != 0 || negative) return 0;
  return pa_usec_to_bytes(latency, &spec_);
}

void ServerRecording::Readable(Leg& leg) {
  if (!Listed(leg)) return;  // retired, and closed soon
  const bool front = legs_.front().get() == &leg;
  // Another client can make the server deliver every few milliseconds; the sound waits in the
  // stream until half a fragment is there, so that a take wakes the window no more often than
  // the server's own pace would. A stop, or a switch to another output, takes all there is.
  const size_t batchBytes = pa_usec_to_bytes(fragmentMicroseconds_ / 2, &spec_);
  if (front && delivering_ && !draining_ && !leg.superseded && pa_stream_readable_size(leg.stream) < batchBytes)
    return;
  if (front && delivering_ && idleStart_) SilenceBefore(pa_stream_readable_size(leg.stream));
  const void* data = nullptr;
  size_t bytes = 0;
  while (pa_stream_peek(leg.stream, &data, &bytes) == 0 && bytes > 0) {
    if (delivering_ && !front) {
      // A hole in a stream that waits is as long as the silence it stands for.
      const auto* from = static_cast<const uint8_t*>(data);
      if (from)
        leg.waiting.insert(leg.waiting.end(), from, from + bytes);
      else
        leg.waiting.insert(leg.waiting.end(), bytes, SilenceByte());
    } else if (delivering_) {
      size_t take = bytes;
      if (leg.cutoff) take = *leg.cutoff > leg.readBytes ? std::min<uint64_t>(bytes, *leg.cutoff - leg.readBytes) : 0;
      if (take > 0) listener_.Sound(static_cast<const uint8_t*>(data), take);
      handedOn_ += take;
    }
    leg.readBytes += bytes;
    pa_stream_drop(leg.stream);
  }
  // A stall of the whole program leaves no hole in the stream: the server drops what it cannot
  // keep without a word, which only the time passed shows.
  if (delivering_ && front) listener_.Heard(handedOn_ / pa_frame_size(&spec_));
  if (front && leg.cutoff && leg.readBytes >= *leg.cutoff) Retire();
  client_.Wake();
}

void ServerRecording::StateChanged(Leg& leg) {
  if (!Listed(leg)) return;
  const pa_stream_state_t state = pa_stream_get_state(leg.stream);
  const bool front = legs_.front().get() == &leg;
  if (state == PA_STREAM_READY) {
    leg.ready = true;
    if (delivering_) Uncork(leg);  // opened for an output that became the default mid-take
  } else if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && !leg.ended) {
    leg.ended = true;
    if (state == PA_STREAM_FAILED)
      LogWarning(LogLayer::kSound, "Recording from " + device_.wholeName + " failed: " +
                                       pa_strerror(pa_context_errno(server_.Client().Context())));
    if (!front) {
      // The output it was opened for went again: the one before records on.
      legs_.front()->superseded = false;
      legs_.front()->cutoff.reset();
    } else if (device_.input != ServerInput::kDefaultOutput) {
      Ended();
    } else if (legs_.size() > 1) {
      Retire();
    } else {
      // Its output went; the desktop names another default soon, or the recording is gone.
      noOutput_->Set(kGiveUpAfter);
    }
  }
  client_.Wake();
}

// Another output became the default: a stream on its sound, which hands its sound on once the
// one before has handed on what it had sampled until now.
void ServerRecording::Follow(const ServerState& state) {
  const std::string target = state.SourceOf(device_);
  if (target.empty() || gone_ || (!legs_.empty() && legs_.back()->source == target && !legs_.back()->ended)) return;
  while (legs_.size() > 1) {
    retired_.push_back(std::move(legs_.back()));
    legs_.pop_back();
  }
  sweep_->Set(std::chrono::milliseconds(0));
  if (!legs_.empty() && legs_.front()->source == target && !legs_.front()->ended) {
    // Back before the switch to the other was done: the first stream records on.
    legs_.front()->superseded = false;
    legs_.front()->cutoff.reset();
    return;
  }
  if (!legs_.empty() && legs_.front()->ended) Retire();
  if (!legs_.empty()) Superseded(*legs_.front());
  Open(target);
}

void ServerRecording::Superseded(Leg& leg) {
  leg.superseded = true;
  leg.cutoff.reset();
  if (!delivering_) return Retire();  // paused: nothing of it is still to come
  switchDue_->Set(InFlightWait());
  const bool asked = leg.timingAnswer.Set(pa_stream_update_timing_info(
      leg.stream,
      [](pa_stream*, int, void* userdata) {
        Leg& superseded = *Of<Leg>(userdata);
        ServerRecording& self = *superseded.recording;
        if (!superseded.superseded) return;
        superseded.cutoff = superseded.readBytes + self.LatencyBytes(superseded.stream);
        self.Readable(superseded);
      },
      &leg));
  if (!asked) leg.cutoff = leg.readBytes;
}

// The first stream has handed on all it had: the next one's sound follows it.
void ServerRecording::Retire() {
  if (legs_.empty()) return;
  retired_.push_back(std::move(legs_.front()));
  legs_.pop_front();
  sweep_->Set(std::chrono::milliseconds(0));  // not now: its own callback may be running
  HandOver();
}

void ServerRecording::HandOver() {
  while (!legs_.empty() && legs_.front()->ended) {
    retired_.push_back(std::move(legs_.front()));
    legs_.pop_front();
  }
  if (legs_.empty()) {
    if (device_.input == ServerInput::kDefaultOutput) noOutput_->Set(kGiveUpAfter);
    return;
  }
  Leg& next = *legs_.front();
  if (delivering_ && !next.waiting.empty()) {
    listener_.Sound(next.waiting.data(), next.waiting.size());
    handedOn_ += next.waiting.size();
    listener_.Heard(handedOn_ / pa_frame_size(&spec_));
  }
  next.waiting.clear();
}

// An idle output's first sound, sampled until now: before it, the silence the output sent before
// the take instead.
void ServerRecording::SilenceBefore(size_t readableBytes) {
  if (readableBytes == 0) return;
  const IdleStart start = *std::exchange(idleStart_, std::nullopt);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start.at).count();
  const uint64_t sampled = static_cast<uint64_t>(seconds * spec_.rate) * pa_frame_size(&spec_);
  const uint64_t came = handedOn_ - start.handedOn + readableBytes;
  if (sampled <= came) return;
  const std::vector<uint8_t> silence(sampled - came, SilenceByte());
  listener_.Sound(silence.data(), silence.size());
  handedOn_ += silence.size();
}

bool ServerRecording::RecordsAnIdleOutput() const {
  const std::optional<ServerState>& state = server_.State();
  if (!state || legs_.empty()) return false;
  return std::ranges::any_of(state->sinks, [&](const ServerSink& sink) {
    return sink.monitor == legs_.front()->source && !sink.playing;
  });
}

void ServerRecording::Uncork(Leg& leg) {
  if (pa_operation* uncork = pa_stream_cork(leg.stream, 0, nullptr, nullptr))
    pa_operation_unref(uncork);
  else
    Ended();  // a server that refuses to go on gives nothing more
}

// The device, or the server, is gone: what was handed on stays, and nothing more comes.
void ServerRecording::Ended() {
  if (gone_) return;
  LogWarning(LogLayer::kSound, "The sound input " + device_.wholeName + " is gone; its recording ends");
  gone_ = true;
  delivering_ = false;
  listener_.Gone();
}
