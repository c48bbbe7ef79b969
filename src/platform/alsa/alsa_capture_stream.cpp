#include "platform/alsa/alsa_capture_stream.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
// The reader wakes ten times a second: the CPU a recording takes is mostly waking up, and the
// PCM's buffer bridges such naps five times over. Short periods keep the sound server's deliveries
// small, so that a stop finds all but the last 20 ms already arrived.
constexpr unsigned kBufferMicroseconds = 500000;
constexpr unsigned kPeriodMicroseconds = 20000;
constexpr auto kPollInterval = std::chrono::milliseconds(100);
constexpr auto kPollPause = std::chrono::milliseconds(5);  // between looks while a stop waits
// Long enough for a card to come back from a suspend, short enough for its user to be told soon
// that a recording has stopped.
constexpr auto kGiveUpAfter = std::chrono::seconds(2);
// The longest a pause or a stop waits for sound sampled before it that is still on its way: more
// than the blocks a sound server hands over, less than a user notices.
constexpr auto kLongestInFlightWait = std::chrono::milliseconds(300);

MMRESULT OpenError(int error) {
  switch (-error) {
    case EBUSY: return MMSYSERR_ALLOCATED;
    case ENOMEM: return MMSYSERR_NOMEM;
    case ENOENT:
    case ENODEV: return MMSYSERR_BADDEVICEID;
    default: return MMSYSERR_ERROR;
  }
}

bool SetHardwareParameters(snd_pcm_t* pcm, const WAVEFORMATEX& format, snd_pcm_uframes_t& bufferFrames) {
  snd_pcm_hw_params_t* hw;
  snd_pcm_hw_params_alloca(&hw);
  unsigned bufferTime = kBufferMicroseconds, periodTime = kPeriodMicroseconds;
  const snd_pcm_format_t sampleFormat = format.wBitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  return snd_pcm_hw_params_any(pcm, hw) >= 0 &&
         snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) == 0 &&
         snd_pcm_hw_params_set_format(pcm, hw, sampleFormat) == 0 &&
         snd_pcm_hw_params_set_channels(pcm, hw, format.nChannels) == 0 &&
         snd_pcm_hw_params_set_rate(pcm, hw, format.nSamplesPerSec, 0) == 0 &&
         snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &bufferTime, nullptr) == 0 &&
         snd_pcm_hw_params_set_period_time_near(pcm, hw, &periodTime, nullptr) == 0 &&
         snd_pcm_hw_params(pcm, hw) == 0 && snd_pcm_hw_params_get_buffer_size(hw, &bufferFrames) == 0;
}
}  // namespace

MMRESULT AlsaCaptureStream::Open(const std::string& pcmName, const WAVEFORMATEX& format, CaptureQueue& queue,
                                 std::unique_ptr<CaptureStream>& stream) {
  snd_pcm_t* pcm = nullptr;
  // Non-blocking: a busy device fails at once, and the reader never sleeps inside ALSA.
  const int opened = snd_pcm_open(&pcm, pcmName.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
  if (opened < 0) return OpenError(opened);
  snd_pcm_uframes_t bufferFrames = 0;
  if (!SetHardwareParameters(pcm, format, bufferFrames)) {
    snd_pcm_close(pcm);
    return WAVERR_BADFORMAT;
  }
  stream.reset(new AlsaCaptureStream(pcm, format, queue, bufferFrames));
  return MMSYSERR_NOERROR;
}

AlsaCaptureStream::AlsaCaptureStream(snd_pcm_t* pcm, const WAVEFORMATEX& format, CaptureQueue& queue,
                                     snd_pcm_uframes_t bufferFrames)
    : pcm_(pcm),
      frameBytes_(format.nBlockAlign),
      rate_(format.nSamplesPerSec),
      bufferFrames_(bufferFrames),
      queue_(queue),
      chunk_(static_cast<size_t>(bufferFrames) * format.nBlockAlign),
      thread_(&AlsaCaptureStream::Run, this) {}

AlsaCaptureStream::~AlsaCaptureStream() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
  snd_pcm_close(pcm_);
}

MMRESULT AlsaCaptureStream::Start() {
  {
    std::lock_guard lock(mutex_);
    if (running_) return MMSYSERR_NOERROR;
    if (snd_pcm_prepare(pcm_) < 0 || snd_pcm_start(pcm_) < 0) return MMSYSERR_ERROR;
    running_ = true;
    lastRead_ = Clock::now();
    failingSince_.reset();
    restartedAt_.reset();
  }
  wake_.notify_all();
  return MMSYSERR_NOERROR;
}

void AlsaCaptureStream::Stop() {
  std::lock_guard lock(mutex_);
  if (!running_) return;
  ReadSampledBeforeNow();
  snd_pcm_drop(pcm_);  // a PCM that cannot even be stopped is closed all the same
  running_ = false;
}

void AlsaCaptureStream::Run() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    if (!running_) {
      wake_.wait(lock, [this] { return running_ || quit_; });
      continue;
    }
    ReadAvailable();
    wake_.wait_for(lock, kPollInterval, [this] { return quit_; });
  }
}

// A sound server hands sound over in blocks (PipeWire's a tenth of a second apart here), so at a
// pause or a stop the last moments sampled before it may still be on their way: the PCM's delay
// says how many frames stand between what was read and the frame sampled now. Those are waited
// for and read, and nothing sampled later.
void AlsaCaptureStream::ReadSampledBeforeNow() {
  snd_pcm_sframes_t delay = 0;
  if (snd_pcm_delay(pcm_, &delay) < 0 || delay <= 0) return ReadAvailable();
  const auto frames = std::min(static_cast<snd_pcm_uframes_t>(delay), bufferFrames_);
  const uint64_t target = framesRead_ + frames;
  const Clock::time_point deadline = Clock::now() + kLongestInFlightWait;
  for (;;) {
    ReadAvailable(target - framesRead_);
    if (!running_ || framesRead_ >= target || Clock::now() >= deadline) return;
    std::this_thread::sleep_for(kPollPause);
  }
}

void AlsaCaptureStream::ReadAvailable(uint64_t limit) {
  const auto chunkFrames = static_cast<snd_pcm_sframes_t>(chunk_.size() / frameBytes_);
  while (limit > 0) {
    // Asking for more than is there makes some plugins (the sound server's) answer -EAGAIN with
    // nothing, so ask for what is available.
    snd_pcm_sframes_t frames = snd_pcm_avail_update(pcm_);
    if (frames > 0)
      frames = snd_pcm_readi(pcm_, chunk_.data(),
                             static_cast<snd_pcm_uframes_t>(std::min<uint64_t>({uint64_t(frames), uint64_t(chunkFrames), limit})));
    if (frames == -EAGAIN || frames == 0) return;
    if (frames < 0) {
      Recover(static_cast<int>(frames));
      return;  // the next turn reads what a restarted PCM has
    }
    if (restartedAt_) {
      // What came between the last read and the restart is lost; it is counted ahead of the sound
      // that follows it.
      const auto lost = std::chrono::duration_cast<std::chrono::microseconds>(*restartedAt_ - lastRead_);
      queue_.CountLost(static_cast<uint64_t>(std::max<int64_t>(lost.count(), 0)) * rate_ / 1000000 * frameBytes_);
      restartedAt_.reset();
    }
    failingSince_.reset();
    queue_.Deliver(chunk_.data(), static_cast<size_t>(frames) * frameBytes_);
    framesRead_ += static_cast<uint64_t>(frames);
    limit -= static_cast<uint64_t>(frames);
    lastRead_ = Clock::now();
  }
}

// An overrun, a suspend, or a stream that broke (its sound server gone): the PCM is restarted,
// once a turn, so that the reader never spins and Stop always finds the lock free. A PCM that is
// unplugged, or still fails kGiveUpAfter after its first error, is gone: the queue is told and
// the capture ends.
void AlsaCaptureStream::Recover(int error) {
  const Clock::time_point now = Clock::now();
  if (!failingSince_) failingSince_ = now;
  if (error == -ENODEV || now - *failingSince_ >= kGiveUpAfter) {
    queue_.DeviceGone();
    running_ = false;
    return;
  }
  if (Restart(error)) restartedAt_ = now;
}

bool AlsaCaptureStream::Restart(int error) {
  if (error == -ESTRPIPE) {
    const int resumed = snd_pcm_resume(pcm_);
    if (resumed == 0) return true;
    if (resumed == -EAGAIN) return false;  // the card is still waking: the next turn asks again
  }
  return snd_pcm_prepare(pcm_) == 0 && snd_pcm_start(pcm_) == 0;
}
