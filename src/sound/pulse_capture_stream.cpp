#include "sound/pulse_capture_stream.h"

#include <utility>
#include <vector>

#include "sound/capture_patience.h"

namespace {
// The server hands sound over in fragments this long: ten wake-ups a second, on its side and on
// ours, as for a stream through ALSA. A stop waits for the fragment still on its way.
constexpr pa_usec_t kFragmentMicroseconds = 100000;

pa_sample_spec SampleSpec(const WAVEFORMATEX& format) {
  return {format.wBitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE, format.nSamplesPerSec,
          static_cast<uint8_t>(format.nChannels)};
}

template <class Self>
Self* Of(void* userdata) {
  return static_cast<Self*>(userdata);
}
}  // namespace

MMRESULT PulseCaptureStream::Open(PulseServerWatch& server, const CaptureDevice& device, const WAVEFORMATEX& format,
                                  CaptureQueue& queue, std::unique_ptr<CaptureStream>& stream) {
  std::unique_ptr<PulseCaptureStream> opened(new PulseCaptureStream(server, device, format, queue));
  const MMRESULT result = opened->Connect();
  if (result == MMSYSERR_NOERROR) stream = std::move(opened);
  return result;
}

PulseCaptureStream::PulseCaptureStream(PulseServerWatch& server, const CaptureDevice& device,
                                       const WAVEFORMATEX& format, CaptureQueue& queue)
    : server_(server),
      client_(server.Client()),
      device_(device),
      spec_(SampleSpec(format)),
      batchBytes_(pa_usec_to_bytes(kFragmentMicroseconds / 2, &spec_)),
      queue_(queue),
      gap_(format.nSamplesPerSec, format.nBlockAlign) {}

PulseCaptureStream::~PulseCaptureStream() {
  PulseClient::Lock lock(client_);
  if (follower_) server_.Unfollow(follower_);
  if (moving_) {
    pa_operation_cancel(moving_);
    pa_operation_unref(moving_);
  }
  if (!stream_) return;
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_set_read_callback(stream_, nullptr, nullptr);
  pa_stream_set_moved_callback(stream_, nullptr, nullptr);
  pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
}

MMRESULT PulseCaptureStream::Connect() {
  // A server that does not answer in time counts as not there.
  client_.WaitFor(
      [this] {
        return !PA_CONTEXT_IS_GOOD(client_.State()) || (client_.State() == PA_CONTEXT_READY && server_.State());
      },
      kGiveUpAfter);
  {
    PulseClient::Lock lock(client_);
    if (client_.State() != PA_CONTEXT_READY || !server_.State()) return MMSYSERR_NODRIVER;
    const bool followsOutput = device_.input == ServerInput::kDefaultOutput;
    target_ = server_.State()->SourceOf(device_);
    if (device_.input != ServerInput::kDefaultInput && target_.empty()) return MMSYSERR_NODRIVER;
    stream_ = pa_stream_new(client_.Context(), "Recording", &spec_, nullptr);
    if (!stream_) return MMSYSERR_NOMEM;
    pa_stream_set_state_callback(stream_, [](pa_stream*, void* self) { Of<PulseCaptureStream>(self)->StateChanged(); }, this);
    pa_stream_set_read_callback(stream_, [](pa_stream*, size_t, void* self) { Of<PulseCaptureStream>(self)->Readable(); },
                                this);
    if (followsOutput) {
      pa_stream_set_moved_callback(stream_, [](pa_stream*, void* self) { Of<PulseCaptureStream>(self)->Moved(); }, this);
      follower_ = server_.Follow([this](const ServerState& state) { Follow(state); });
    }
    pa_buffer_attr buffer;
    buffer.maxlength = buffer.tlength = buffer.prebuf = buffer.minreq = static_cast<uint32_t>(-1);
    buffer.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(kFragmentMicroseconds, &spec_));
    // The default input is moved by the server wherever the desktop's default goes, what the
    // default output plays by this stream; a source chosen by name stays put.
    const auto flags = static_cast<pa_stream_flags_t>((device_.input == ServerInput::kSource ? PA_STREAM_DONT_MOVE : 0) |
                                                      PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    const char* source = device_.input == ServerInput::kDefaultInput ? nullptr : target_.c_str();
    if (pa_stream_connect_record(stream_, source, &buffer, flags) < 0) return MMSYSERR_ERROR;
  }
  client_.WaitFor([this] { return pa_stream_get_state(stream_) != PA_STREAM_CREATING; }, kGiveUpAfter);
  PulseClient::Lock lock(client_);
  switch (pa_stream_get_state(stream_)) {
    case PA_STREAM_READY: ready_ = true; return MMSYSERR_NOERROR;
    case PA_STREAM_CREATING: return MMSYSERR_NODRIVER;  // the server did not answer
    default: return pa_context_errno(client_.Context()) == PA_ERR_NOENTITY ? MMSYSERR_NODRIVER : MMSYSERR_ERROR;
  }
}

MMRESULT PulseCaptureStream::Start() {
  {
    PulseClient::Lock lock(client_);
    if (gone_) return MMSYSERR_NODRIVER;
    if (delivering_) return MMSYSERR_NOERROR;
    started_ = false;
    // The server answers before it sends the first sound after the cork, so from the answer on
    // all that comes is new. The take's time runs from there: an output that had already sent
    // its next seconds on before the take (a virtual output of PulseAudio's, which renders two
    // seconds ahead while nothing asks for less) sends nothing for that long, which is sound the
    // take lacks as surely as after a stall.
    pa_operation* uncork = pa_stream_cork(
        stream_, 0,
        [](pa_stream*, int success, void* userdata) {
          auto* self = Of<PulseCaptureStream>(userdata);
          self->started_ = true;
          self->delivering_ = success && !self->gone_;
          if (self->delivering_)
            self->gap_.Received(self->readBytes_ / pa_frame_size(&self->spec_), std::chrono::steady_clock::now(),
                                self->queue_);
          self->client_.Wake();
        },
        this);
    if (!uncork) {
      Gone();
      return MMSYSERR_NODRIVER;
    }
    pa_operation_unref(uncork);
  }
  const bool answered = client_.WaitFor([this] { return started_ || gone_; }, kGiveUpAfter);
  PulseClient::Lock lock(client_);
  if (!answered) Gone();  // a server that does not answer is as good as gone
  if (gone_) return MMSYSERR_NODRIVER;
  return delivering_ ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

// What was sampled before the stop may still be on its way: the stream's latency says how much
// stands between what was read and the sound sampled now. That much more is waited for and
// read, and nothing sampled later.
void PulseCaptureStream::Stop() {
  const auto deadline = std::chrono::steady_clock::now() + kLongestInFlightWait;
  const auto left = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  };
  {
    PulseClient::Lock lock(client_);
    if (!delivering_) return;
    timingRead_ = false;
    pa_operation* timing = pa_stream_update_timing_info(
        stream_,
        [](pa_stream*, int, void* userdata) {
          auto* self = Of<PulseCaptureStream>(userdata);
          self->timingRead_ = true;
          self->client_.Wake();
        },
        this);
    if (timing) pa_operation_unref(timing);
    draining_ = true;
    Readable();
  }
  client_.WaitFor([this] { return timingRead_ || gone_; }, left());
  uint64_t sampledBeforeStop = 0;
  {
    PulseClient::Lock lock(client_);
    pa_usec_t latency = 0;
    int negative = 0;
    if (timingRead_ && pa_stream_get_latency(stream_, &latency, &negative) == 0 && !negative)
      sampledBeforeStop = readBytes_ + pa_usec_to_bytes(latency, &spec_);
  }
  client_.WaitFor([&] { return readBytes_ >= sampledBeforeStop || gone_; }, left());
  PulseClient::Lock lock(client_);
  delivering_ = false;
  draining_ = false;
  gap_.Interrupted(queue_);
  if (gone_) return;
  if (pa_operation* cork = pa_stream_cork(stream_, 1, nullptr, nullptr))
    pa_operation_unref(cork);
  else
    Gone();  // a server that refuses the pause can give no more either
}

void PulseCaptureStream::Readable() {
  // Another client can make the server deliver every few milliseconds; the sound waits in the
  // stream until half a fragment is there, so that a take wakes the window no more often than
  // the server's own pace would. A stop takes all there is.
  if (delivering_ && !draining_ && pa_stream_readable_size(stream_) < batchBytes_) return;
  const void* data = nullptr;
  size_t bytes = 0;
  while (pa_stream_peek(stream_, &data, &bytes) == 0 && bytes > 0) {
    if (delivering_) {
      if (!data) {
        queue_.CountLost(bytes);  // a gap the server left in the stream
      } else if (onTarget_) {
        queue_.Deliver(static_cast<const uint8_t*>(data), bytes);
      } else {
        // The sound of a source it should not be on: as long as the silence it stands for.
        const std::vector<uint8_t> silence(bytes, spec_.format == PA_SAMPLE_U8 ? 0x80 : 0);
        queue_.Deliver(silence.data(), bytes);
      }
    }
    readBytes_ += bytes;
    pa_stream_drop(stream_);
  }
  // A stall of the whole program leaves no hole in the stream: the server drops what it cannot
  // keep without a word, which only the time passed shows.
  if (delivering_) gap_.Received(readBytes_ / pa_frame_size(&spec_), std::chrono::steady_clock::now(), queue_);
  client_.Wake();
}

void PulseCaptureStream::StateChanged() {
  const pa_stream_state_t state = pa_stream_get_state(stream_);
  if (ready_ && (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)) Gone();
  client_.Wake();
}

// Its source removed, or the server gone: what was captured stays, and nothing more comes.
void PulseCaptureStream::Gone() {
  if (gone_) return;
  gone_ = true;
  delivering_ = false;
  queue_.DeviceGone();
}

// The desktop's default output may have changed: the stream goes where it plays now.
void PulseCaptureStream::Follow(const ServerState& state) {
  const std::string target = state.SourceOf(device_);
  if (target.empty() || target == target_) return;
  target_ = target;
  MoveToTarget();
}

void PulseCaptureStream::MoveToTarget() {
  if (!ready_ || gone_ || moving_) return;  // a move under way looks again when it is done
  const char* now = pa_stream_get_device_name(stream_);
  onTarget_ = now && target_ == now;
  if (onTarget_) return;
  movingTo_ = target_;
  // A move refused, or one that fails (the output went again), leaves it recording silence until
  // the server's next news.
  moving_ = pa_context_move_source_output_by_name(
      client_.Context(), pa_stream_get_index(stream_), movingTo_.c_str(),
      [](pa_context*, int success, void* userdata) {
        auto* self = Of<PulseCaptureStream>(userdata);
        pa_operation_unref(std::exchange(self->moving_, nullptr));
        if (!success) return;
        if (self->movingTo_ == self->target_)
          self->onTarget_ = true;
        else
          self->MoveToTarget();  // the default output changed again meanwhile
      },
      this);
}

// The server moved the stream: by its own will when the source it was on went, or as asked.
void PulseCaptureStream::Moved() { MoveToTarget(); }
