#include "sound/mixed_capture_stream.h"

#include <algorithm>

namespace {
// How long each side's sound waits to be mixed: more than the fragments a server hands sound on
// in (a tenth of a second), so that neither side runs dry between two of them.
constexpr double kMarkSeconds = 0.2;
// Neither side has delivered for this long: the take goes on in silence, at its own pace.
constexpr std::chrono::milliseconds kQuietMix{200};

pa_sample_spec SampleSpec(const WAVEFORMATEX& format) {
  return {format.wBitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE, format.nSamplesPerSec,
          static_cast<uint8_t>(format.nChannels)};
}

CaptureDevice Following(ServerInput input) {
  CaptureDevice device;
  device.input = input;
  return device;
}
}  // namespace

// One side of the mix: its recording, its queue at the take's pace, and its losses.
class MixedCaptureStream::Side final : public ServerRecording::Listener {
 public:
  Side(MixedCaptureStream& mix, PulseServerWatch& server, ServerInput input, CaptureSide side)
      : mix_(mix),
        side_(side),
        gap_(mix.format_.nSamplesPerSec, mix.format_.nBlockAlign, side),
        clocked(mix.format_.nChannels, mix.format_.nSamplesPerSec, kMarkSeconds),
        recording(server, Following(input), SampleSpec(mix.format_), *this) {}

  void Sound(const uint8_t* data, size_t bytes) override {
    // What was due before this sound came is mixed first, so that the side's queue is measured
    // as it truly stands.
    mix_.MixUntilNow();
    // A hole the server left is silence in the mix, and this side's loss.
    if (!data) mix_.queue_.CountLost(bytes, 0, side_);
    const bool eightBit = mix_.format_.wBitsPerSample == 8;
    const size_t samples = bytes / (eightBit ? 1 : 2);
    converted_.resize(samples);
    if (!data)
      std::fill(converted_.begin(), converted_.end(), 0.0f);
    else if (eightBit)
      for (size_t i = 0; i < samples; ++i) converted_[i] = (static_cast<float>(data[i]) - 128.0f) / 128.0f;
    else
      for (size_t i = 0; i < samples; ++i)
        converted_[i] = static_cast<float>(static_cast<int16_t>(data[2 * i] | data[2 * i + 1] << 8)) / 32768.0f;
    // Sound cut to keep the sides together is not in the take.
    if (const size_t cut = clocked.Add(converted_.data(), samples / mix_.format_.nChannels,
                                       static_cast<double>(mix_.heldBack_) / mix_.format_.nSamplesPerSec))
      mix_.queue_.CountLost(cut * mix_.format_.nBlockAlign, 0, side_);
  }
  void Heard(uint64_t frames) override { gap_.Received(frames, std::chrono::steady_clock::now(), mix_.queue_); }
  void Gone() override {
    gone = true;
    mix_.SideGone();
  }
  void Interrupted() { gap_.Interrupted(mix_.queue_); }

 private:
  MixedCaptureStream& mix_;
  const CaptureSide side_;
  CaptureGap gap_;
  std::vector<float> converted_;

 public:
  ClockedSide clocked;
  bool gone = false;
  ServerRecording recording;  // last: gone before what it tells
};

MMRESULT MixedCaptureStream::Open(PulseServerWatch& server, const WAVEFORMATEX& format, CaptureQueue& queue,
                                  std::unique_ptr<CaptureStream>& stream) {
  std::unique_ptr<MixedCaptureStream> opened(new MixedCaptureStream(server, format, queue));
  for (Side* side : {opened->microphone_.get(), opened->computer_.get()})
    if (const MMRESULT result = side->recording.Connect(); result != MMSYSERR_NOERROR) return result;
  stream = std::move(opened);
  return MMSYSERR_NOERROR;
}

MixedCaptureStream::MixedCaptureStream(PulseServerWatch& server, const WAVEFORMATEX& format, CaptureQueue& queue)
    : client_(server.Client()), format_(format), queue_(queue) {
  {
    PulseClient::Lock lock(client_);
    quiet_.emplace(client_, [this] {
      quietOver_ = true;
      MixUntilNow();
      quietOver_ = false;
    });
  }
  microphone_ = std::make_unique<Side>(*this, server, ServerInput::kDefaultInput, kMicrophoneSide);
  computer_ = std::make_unique<Side>(*this, server, ServerInput::kDefaultOutput, kComputerSide);
  held_.emplace(format.nChannels, format.nSamplesPerSec,
                std::vector<ClockedSide*>{&microphone_->clocked, &computer_->clocked});
}

MixedCaptureStream::~MixedCaptureStream() {
  microphone_.reset();
  computer_.reset();
  PulseClient::Lock lock(client_);
  quiet_.reset();
}

MMRESULT MixedCaptureStream::Start() {
  for (Side* side : {microphone_.get(), computer_.get()}) {
    if (side->gone) continue;
    if (const MMRESULT result = side->recording.Start(); result != MMSYSERR_NOERROR && result != MMSYSERR_NODRIVER)
      return result;
  }
  PulseClient::Lock lock(client_);
  if (microphone_->gone && computer_->gone) return MMSYSERR_NODRIVER;
  running_ = true;
  paced_ = false;
  quiet_->Set(kQuietMix);
  return MMSYSERR_NOERROR;
}

// Both sides hand on what they sampled before the stop; then all that waits is mixed, so that
// the take keeps every sound of either side from before the press.
void MixedCaptureStream::Stop() {
  for (Side* side : {microphone_.get(), computer_.get()})
    if (side->recording.Stop()) {
      PulseClient::Lock lock(client_);
      side->Interrupted();
    }
  PulseClient::Lock lock(client_);
  if (!running_) return;
  MixUntilNow();
  Mix(std::max(heldBack_, static_cast<size_t>(held_->WaitingSeconds() * format_.nSamplesPerSec)), true);
  running_ = false;
  paced_ = false;
}

void MixedCaptureStream::MixUntilNow() {
  if (!running_) return;
  quiet_->Set(kQuietMix);
  // The take's time begins when a side has sound to give, so that it does not begin with the
  // silence of the sides filling their queues; or when neither has any for a while.
  if (!paced_) {
    if (!microphone_->clocked.Ready() && !computer_->clocked.Ready() && !quietOver_) return;
    paced_ = true;
    since_ = std::chrono::steady_clock::now();
    producedSince_ = 0;
    return;
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - since_).count();
  const auto due = static_cast<uint64_t>(elapsed * format_.nSamplesPerSec);
  if (due > producedSince_) Mix(due - producedSince_, false);
}

void MixedCaptureStream::Mix(size_t frames, bool flushing) {
  if (flushing)
    held_->Flush(frames, mix_);
  else
    held_->Mix(frames, std::chrono::steady_clock::now(), mix_);
  const size_t mixed = mix_.size() / format_.nChannels;
  heldBack_ = frames - std::min(frames, mixed);
  if (mixed == 0) return;
  written_.clear();
  WriteMix(mix_, format_.wBitsPerSample, written_);
  queue_.Deliver(written_.data(), written_.size());
  producedSince_ += mixed;
}

void MixedCaptureStream::SideGone() {
  if (microphone_ && computer_ && microphone_->gone && computer_->gone) {
    running_ = false;
    queue_.DeviceGone();
  }
}
