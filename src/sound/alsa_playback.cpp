#include "sound/alsa_playback.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {
constexpr unsigned kBufferMicroseconds = 250000;
constexpr unsigned kPeriodMicroseconds = 25000;
constexpr sf_count_t kChunkFrames = 4096;
constexpr auto kPollInterval = std::chrono::milliseconds(10);
constexpr auto kGiveUpAfter = std::chrono::seconds(2);

// A file libsndfile could not open: one that is not there or may not be read says so, any other
// is no sound file it knows.
MCIERROR WhyNotOpened(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return MCIERR_INVALID_FILE;
  }
  if (errno == EACCES || errno == EPERM) return MCIERR_FILE_READ;
  return errno == ENOENT ? MCIERR_FILE_NOT_FOUND : MCIERR_INVALID_FILE;
}
}  // namespace

MCIERROR AlsaPlayback::Open(const std::string& path, std::unique_ptr<MciMedia>& media) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return WhyNotOpened(path);
  if (info.samplerate <= 0 || info.channels <= 0) {
    sf_close(file);
    return MCIERR_INVALID_FILE;
  }
  media.reset(new AlsaPlayback(file, info));
  return 0;
}

AlsaPlayback::AlsaPlayback(SNDFILE* file, const SF_INFO& info)
    : file_(file), info_(info), chunk_(static_cast<size_t>(kChunkFrames * info.channels)) {}

AlsaPlayback::~AlsaPlayback() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (pcm_) {
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
  }
  sf_close(file_);
}

bool AlsaPlayback::OpenDevice() {
  if (snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    pcm_ = nullptr;
    return false;
  }
  snd_pcm_hw_params_t* hw;
  snd_pcm_hw_params_alloca(&hw);
  unsigned rate = static_cast<unsigned>(info_.samplerate);
  unsigned bufferTime = kBufferMicroseconds, periodTime = kPeriodMicroseconds;
  const bool configured = snd_pcm_hw_params_any(pcm_, hw) >= 0 &&
                          snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED) == 0 &&
                          snd_pcm_hw_params_set_format(pcm_, hw, SND_PCM_FORMAT_S16) == 0 &&
                          snd_pcm_hw_params_set_channels(pcm_, hw, static_cast<unsigned>(info_.channels)) == 0 &&
                          snd_pcm_hw_params_set_rate_near(pcm_, hw, &rate, nullptr) == 0 &&
                          snd_pcm_hw_params_set_buffer_time_near(pcm_, hw, &bufferTime, nullptr) == 0 &&
                          snd_pcm_hw_params_set_period_time_near(pcm_, hw, &periodTime, nullptr) == 0 &&
                          snd_pcm_hw_params(pcm_, hw) == 0;
  if (!configured) {
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }
  deviceRate_ = rate;
  return configured;
}

MCIERROR AlsaPlayback::Play(std::function<void()> atEnd) {
  std::lock_guard lock(mutex_);
  if (!pcm_ && !OpenDevice()) return MCIERR_HARDWARE;
  atEnd_ = std::move(atEnd);
  switch (state_) {
    case State::Ended: atEnd_(); return 0;  // already at the end: it is reached at once
    case State::Playing: return 0;
    case State::Paused: snd_pcm_prepare(pcm_); break;
    case State::Stopped: break;
  }
  state_ = State::Playing;
  if (!thread_.joinable()) thread_ = std::thread(&AlsaPlayback::Run, this);
  wake_.notify_all();
  return 0;
}

MCIERROR AlsaPlayback::Pause() {
  std::lock_guard lock(mutex_);
  if (state_ != State::Playing) return 0;
  const sf_count_t heard = HeardFrames();
  snd_pcm_drop(pcm_);
  sf_seek(file_, heard, SEEK_SET);
  runStart_ = heard;
  runWritten_ = chunkFrames_ = chunkWritten_ = 0;
  endDue_.reset();
  state_ = State::Paused;
  return 0;
}

MCIERROR AlsaPlayback::Resume() {
  std::lock_guard lock(mutex_);
  if (state_ != State::Paused) return 0;
  snd_pcm_prepare(pcm_);
  state_ = State::Playing;
  wake_.notify_all();
  return 0;
}

DWORD AlsaPlayback::PositionMs() {
  std::lock_guard lock(mutex_);
  return FramesToMs(HeardFrames());
}

DWORD AlsaPlayback::LengthMs() { return FramesToMs(info_.frames); }

DWORD AlsaPlayback::FramesToMs(sf_count_t frames) const {
  return static_cast<DWORD>(frames * 1000 / info_.samplerate);
}

// The frame of the file that is sounding now: what was written less what the device still holds.
sf_count_t AlsaPlayback::HeardFrames() {
  if (state_ == State::Ended) return info_.frames;
  if (state_ != State::Playing) return runStart_;
  snd_pcm_sframes_t held = 0;
  if (snd_pcm_delay(pcm_, &held) < 0) held = 0;
  return std::clamp<sf_count_t>(runStart_ + runWritten_ - std::max<snd_pcm_sframes_t>(held, 0), runStart_,
                                info_.frames);
}

void AlsaPlayback::Run() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    if (state_ != State::Playing) {
      wake_.wait(lock, [this] { return quit_ || state_ == State::Playing; });
      continue;
    }
    if (!Feed() && Drained()) {
      state_ = State::Ended;
      atEnd_();
      continue;
    }
    wake_.wait_for(lock, kPollInterval, [this] { return quit_ || state_ != State::Playing; });
  }
}

// Writes as much of the file as the device takes now; false once the whole file is written.
bool AlsaPlayback::Feed() {
  for (;;) {
    if (chunkWritten_ == chunkFrames_) {
      chunkFrames_ = sf_readf_short(file_, chunk_.data(), kChunkFrames);
      chunkWritten_ = 0;
      if (chunkFrames_ <= 0) {
        chunkFrames_ = 0;
        return false;
      }
    }
    const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, chunk_.data() + chunkWritten_ * info_.channels,
                                                     static_cast<snd_pcm_uframes_t>(chunkFrames_ - chunkWritten_));
    if (written == -EAGAIN) return true;
    if (written < 0) {
      Recover(static_cast<int>(written));
      return true;
    }
    failingSince_.reset();
    chunkWritten_ += written;
    runWritten_ += written;
  }
}

// An underrun (the thread was late) or a suspend: the device is got going again, once a turn. One
// that still fails kGiveUpAfter after its first error (its sound server is gone) has failed: the
// play ends with a failure notice instead of standing still.
void AlsaPlayback::Recover(int error) {
  const Clock::time_point now = Clock::now();
  if (!failingSince_) failingSince_ = now;
  if (now - *failingSince_ >= kGiveUpAfter) {
    failed_ = true;
    state_ = State::Ended;
    atEnd_();
    return;
  }
  if (error == -ESTRPIPE) {
    const int resumed = snd_pcm_resume(pcm_);
    if (resumed == 0 || resumed == -EAGAIN) return;  // resumed, or the card is still waking
  }
  snd_pcm_prepare(pcm_);  // when it fails, the next write fails too and comes back here
}

// Called once the whole file is written. Some routes never let the device's delay reach 0 (ALSA's
// pulse plugin into pipewire-pulse stays RUNNING with the sink's latency as its delay), so the
// play also ends when what the device held at the first call has had its time to play.
bool AlsaPlayback::Drained() {
  if (snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING) return true;
  snd_pcm_sframes_t held = 0;
  if (snd_pcm_delay(pcm_, &held) < 0 || held <= 0) return true;
  const auto now = std::chrono::steady_clock::now();
  if (!endDue_)
    endDue_ = now + std::chrono::microseconds(held * 1000000 / deviceRate_ + kPeriodMicroseconds);
  return now >= *endDue_;
}
