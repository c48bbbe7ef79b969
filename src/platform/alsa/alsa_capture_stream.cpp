#include "platform/alsa/alsa_capture_stream.h"

#include <algorithm>
#include <chrono>

namespace {
// The reader wakes ten times a second: the CPU a recording takes is mostly waking up, and the
// PCM's buffer bridges such naps five times over. Short periods keep the sound server's deliveries
// small, so that a stop finds all but the last 20 ms already arrived.
constexpr unsigned kBufferMicroseconds = 500000;
constexpr unsigned kPeriodMicroseconds = 20000;
constexpr auto kPollInterval = std::chrono::milliseconds(100);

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
    lastRead_ = std::chrono::steady_clock::now();
  }
  wake_.notify_all();
  return MMSYSERR_NOERROR;
}

void AlsaCaptureStream::Stop() {
  std::lock_guard lock(mutex_);
  if (!running_) return;
  ReadAvailable();
  snd_pcm_drop(pcm_);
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

void AlsaCaptureStream::ReadAvailable() {
  const auto chunkFrames = static_cast<snd_pcm_sframes_t>(chunk_.size() / frameBytes_);
  for (;;) {
    // Asking for more than is there makes some plugins (the sound server's) answer -EAGAIN with
    // nothing, so ask for what is available.
    snd_pcm_sframes_t frames = snd_pcm_avail_update(pcm_);
    if (frames > 0) frames = snd_pcm_readi(pcm_, chunk_.data(), static_cast<snd_pcm_uframes_t>(std::min(frames, chunkFrames)));
    if (frames == -EAGAIN || frames == 0) return;
    if (frames == -EPIPE) {
      RecoverOverrun();
      continue;
    }
    if (frames == -ENODEV) {
      queue_.DeviceGone();  // unplugged: nothing more will come
      running_ = false;
      return;
    }
    if (frames < 0) {
      // A suspended or broken stream: try once to get it going again, then wait for the next turn.
      snd_pcm_recover(pcm_, static_cast<int>(frames), 1);
      snd_pcm_start(pcm_);
      return;
    }
    queue_.Deliver(chunk_.data(), static_cast<size_t>(frames) * frameBytes_);
    lastRead_ = std::chrono::steady_clock::now();
  }
}

// The PCM stopped: everything captured since the last read (what its buffer held, and what came
// until the restart) is lost, and counted as such.
void AlsaCaptureStream::RecoverOverrun() {
  snd_pcm_prepare(pcm_);
  snd_pcm_start(pcm_);
  const auto lost = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - lastRead_);
  queue_.CountLost(static_cast<uint64_t>(lost.count()) * rate_ / 1000000 * frameBytes_);
  lastRead_ = std::chrono::steady_clock::now();
}
