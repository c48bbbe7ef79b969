#include "sound/alsa_capture_stream.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/capture_gap.h"
#include "platform/log.h"
#include "sound/capture_patience.h"

namespace {
using Clock = std::chrono::steady_clock;

// The reader wakes ten times a second: the CPU a recording takes is mostly waking up, and the
// PCM's buffer bridges such naps five times over. The period matches the naps, since a shorter one
// only wakes the sound server (and its client thread here) more often for sound nobody reads yet;
// a stop waits for the last period still on its way.
constexpr unsigned kBufferMicroseconds = 500000;
constexpr unsigned kPeriodMicroseconds = 100000;
constexpr auto kPollInterval = std::chrono::milliseconds(100);
constexpr auto kPollPause = std::chrono::milliseconds(5);  // between looks while a stop waits
// How long Stop waits for the reader to have read that sound and stopped the PCM, and how long
// the stream's end waits for it to have closed the PCM, before the reader is left behind.
constexpr auto kStopPatience = kLongestInFlightWait + std::chrono::milliseconds(500);
constexpr auto kClosePatience = std::chrono::seconds(1);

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

// The PCM and everything its thread reads it into. The caller's side asks for a start, a stop or
// the end and waits a bounded time for the answer; the reader's side does the ALSA work without
// holding the lock, which guards only the requests, the answers and the queue.
class AlsaCaptureStream::Reader {
 public:
  Reader(snd_pcm_t* pcm, const WAVEFORMATEX& format, CaptureQueue& queue, snd_pcm_uframes_t bufferFrames)
      : pcm_(pcm),
        frameBytes_(format.nBlockAlign),
        rate_(format.nSamplesPerSec),
        bufferFrames_(bufferFrames),
        queue_(queue),
        chunk_(static_cast<size_t>(bufferFrames) * format.nBlockAlign),
        gap_(format.nSamplesPerSec, format.nBlockAlign) {}

  // The caller's side.
  MMRESULT Start();
  void Stop();
  // True when the reader has closed the PCM and ended; otherwise it is left behind and will
  // never touch the queue again.
  bool End();

  // The two threads.
  void Run();
  void Watch();

 private:
  enum class Request { Start, Stop, End };
  // Asks the reader and waits up to patience for its answer; a reader that does not answer in
  // time is taken to hang in ALSA. False when it did not answer.
  bool Ask(Request request, Clock::duration patience, bool tellQueue = true);
  bool Carry(Request request);  // what the reader does for a request
  void GiveUp(bool tellQueue);  // with the lock held

  bool ReadAvailable(uint64_t limit = UINT64_MAX);
  void ReadSampledBeforeNow();
  void Recover(int error);
  bool Restart(int error);
  template <class Use>
  void ToQueue(Use use);

  snd_pcm_t* const pcm_;
  const unsigned frameBytes_;
  const unsigned rate_;
  const snd_pcm_uframes_t bufferFrames_;
  CaptureQueue& queue_;

  // The reader's own.
  std::vector<uint8_t> chunk_;
  bool running_ = false;
  uint64_t framesRead_ = 0;
  Clock::time_point lastRead_;                     // all the PCM had captured was read then
  std::optional<Clock::time_point> restartedAt_;   // the PCM was restarted since the last read
  std::optional<Clock::time_point> failingSince_;  // its first error since the last read
  CaptureGap gap_;

  // Under the lock.
  std::mutex mutex_;
  std::condition_variable changed_;
  Request request_ = Request::Stop;
  uint64_t asked_ = 0, answered_ = 0;
  bool granted_ = false;                          // the last request's outcome
  std::optional<Clock::time_point> inAlsaSince_;  // the reader has been working since
  bool givenUp_ = false;                          // the queue is no longer the reader's
  bool stopWatching_ = false;
};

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
  stream.reset(new AlsaCaptureStream(std::make_shared<Reader>(pcm, format, queue, bufferFrames)));
  return MMSYSERR_NOERROR;
}

AlsaCaptureStream::AlsaCaptureStream(std::shared_ptr<Reader> reader)
    : reader_(std::move(reader)),
      readerThread_([reader = reader_] { reader->Run(); }),
      watchdogThread_([this] { reader_->Watch(); }) {}

AlsaCaptureStream::~AlsaCaptureStream() {
  if (reader_->End())
    readerThread_.join();
  else
    readerThread_.detach();  // it keeps the reader alive for as long as it hangs
  watchdogThread_.join();
}

MMRESULT AlsaCaptureStream::Start() { return reader_->Start(); }

void AlsaCaptureStream::Stop() { reader_->Stop(); }

MMRESULT AlsaCaptureStream::Reader::Start() {
  if (!Ask(Request::Start, kGiveUpAfter)) return MMSYSERR_NODRIVER;
  std::lock_guard lock(mutex_);
  return granted_ ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

void AlsaCaptureStream::Reader::Stop() { Ask(Request::Stop, kStopPatience); }

bool AlsaCaptureStream::Reader::End() {
  bool ended;
  {
    std::lock_guard lock(mutex_);
    ended = !givenUp_;
  }
  // A reader already given up on is not waited for again.
  ended = Ask(Request::End, ended ? kClosePatience : Clock::duration::zero(), false);
  std::lock_guard lock(mutex_);
  stopWatching_ = true;
  changed_.notify_all();
  return ended;
}

bool AlsaCaptureStream::Reader::Ask(Request request, Clock::duration patience, bool tellQueue) {
  std::unique_lock lock(mutex_);
  if (givenUp_ && request != Request::End) return false;
  request_ = request;
  const uint64_t asked = ++asked_;
  changed_.notify_all();
  if (changed_.wait_for(lock, patience, [&] { return answered_ == asked; })) return true;
  GiveUp(tellQueue);
  return false;
}

void AlsaCaptureStream::Reader::GiveUp(bool tellQueue) {
  if (givenUp_) return;
  givenUp_ = true;
  if (tellQueue) queue_.DeviceGone();
  changed_.notify_all();
}

template <class Use>
void AlsaCaptureStream::Reader::ToQueue(Use use) {
  std::lock_guard lock(mutex_);
  if (!givenUp_) use(queue_);
}

void AlsaCaptureStream::Reader::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    const bool asked = answered_ != asked_;
    if (!asked) {
      // Between reads the reader waits for a request; a stopped one waits for nothing else.
      if (running_)
        changed_.wait_for(lock, kPollInterval, [this] { return answered_ != asked_; });
      else
        changed_.wait(lock, [this] { return answered_ != asked_; });
      if (answered_ != asked_) continue;
    }
    const Request request = request_;
    const uint64_t answering = asked_;
    inAlsaSince_ = Clock::now();
    lock.unlock();
    const bool granted = asked ? Carry(request) : ReadAvailable();
    lock.lock();
    inAlsaSince_.reset();
    if (!asked) continue;
    granted_ = granted;
    answered_ = answering;
    changed_.notify_all();
    if (request == Request::End) return;
  }
}

bool AlsaCaptureStream::Reader::Carry(Request request) {
  switch (request) {
    case Request::Start:
      if (running_) return true;
      if (snd_pcm_prepare(pcm_) < 0 || snd_pcm_start(pcm_) < 0) return false;
      running_ = true;
      lastRead_ = Clock::now();
      failingSince_.reset();
      restartedAt_.reset();
      return true;
    case Request::Stop:
      if (!running_) return true;
      ReadSampledBeforeNow();
      ToQueue([this](CaptureQueue& queue) { gap_.Interrupted(queue); });
      snd_pcm_drop(pcm_);  // a PCM that cannot even be stopped is closed all the same
      running_ = false;
      return true;
    case Request::End:
      if (running_) snd_pcm_drop(pcm_);
      running_ = false;
      snd_pcm_close(pcm_);
      return true;
  }
  return false;
}

// Wakes only when the call under way, or one begun since, could have taken too long: a call that
// begins just after a look is seen at the next, within kGiveUpAfter, and then timed exactly.
void AlsaCaptureStream::Reader::Watch() {
  std::unique_lock lock(mutex_);
  while (!stopWatching_ && !givenUp_) {
    const Clock::time_point deadline = (inAlsaSince_ ? *inAlsaSince_ : Clock::now()) + kGiveUpAfter;
    changed_.wait_until(lock, deadline, [this] { return stopWatching_; });
    if (inAlsaSince_ && Clock::now() - *inAlsaSince_ >= kGiveUpAfter) GiveUp(true);
  }
}

// A sound server hands sound over in blocks (PipeWire's a tenth of a second apart here), so at a
// pause or a stop the last moments sampled before it may still be on their way: the PCM's delay
// says how many frames stand between what was read and the frame sampled now. Those are waited
// for and read, and nothing sampled later; a PCM that fails meanwhile has nothing more to give.
void AlsaCaptureStream::Reader::ReadSampledBeforeNow() {
  snd_pcm_sframes_t delay = 0;
  if (snd_pcm_delay(pcm_, &delay) < 0 || delay <= 0) {
    ReadAvailable();
    return;
  }
  const auto frames = std::min(static_cast<snd_pcm_uframes_t>(delay), bufferFrames_);
  const uint64_t target = framesRead_ + frames;
  const Clock::time_point deadline = Clock::now() + kLongestInFlightWait;
  while (ReadAvailable(target - framesRead_) && framesRead_ < target && Clock::now() < deadline)
    std::this_thread::sleep_for(kPollPause);
}

// False when the PCM failed.
bool AlsaCaptureStream::Reader::ReadAvailable(uint64_t limit) {
  const auto chunkFrames = static_cast<snd_pcm_sframes_t>(chunk_.size() / frameBytes_);
  while (limit > 0) {
    // Asking for more than is there makes some plugins (the sound server's) answer -EAGAIN with
    // nothing, so ask for what is available.
    snd_pcm_sframes_t frames = snd_pcm_avail_update(pcm_);
    if (frames > 0)
      frames = snd_pcm_readi(pcm_, chunk_.data(),
                             static_cast<snd_pcm_uframes_t>(std::min<uint64_t>({uint64_t(frames), uint64_t(chunkFrames), limit})));
    if (frames == -EAGAIN || frames == 0) {
      ToQueue([this](CaptureQueue& queue) { gap_.Received(framesRead_, Clock::now(), queue); });
      return true;
    }
    if (frames < 0) {
      Recover(static_cast<int>(frames));
      return false;  // the next turn reads what a restarted PCM has
    }
    if (restartedAt_) {
      // What came between the last read and the restart is lost; it is counted ahead of the sound
      // that follows it.
      const auto lost = std::chrono::duration_cast<std::chrono::microseconds>(*restartedAt_ - lastRead_);
      const uint64_t lostBytes = static_cast<uint64_t>(std::max<int64_t>(lost.count(), 0)) * rate_ / 1000000 * frameBytes_;
      ToQueue([lostBytes](CaptureQueue& queue) { queue.CountLost(lostBytes); });
      restartedAt_.reset();
    }
    failingSince_.reset();
    const size_t bytes = static_cast<size_t>(frames) * frameBytes_;
    ToQueue([this, bytes](CaptureQueue& queue) { queue.Deliver(chunk_.data(), bytes); });
    framesRead_ += static_cast<uint64_t>(frames);
    limit -= static_cast<uint64_t>(frames);
    lastRead_ = Clock::now();
  }
  return true;
}

// An overrun, a suspend, or a stream that broke (its sound server gone): the PCM is restarted,
// once a turn, so that the reader never spins. A PCM that is unplugged, or still fails
// kGiveUpAfter after its first error, is gone: the queue is told and the capture ends.
void AlsaCaptureStream::Reader::Recover(int error) {
  const Clock::time_point now = Clock::now();
  if (!failingSince_) failingSince_ = now;
  if (error == -ENODEV || now - *failingSince_ >= kGiveUpAfter) {
    LogWarning(LogLayer::kSound, std::string("Capture from ") + snd_pcm_name(pcm_) + " failed (" + snd_strerror(error) + "); the device is gone");
    ToQueue([](CaptureQueue& queue) { queue.DeviceGone(); });
    running_ = false;
    return;
  }
  if (!Restart(error)) return;
  restartedAt_ = now;
  ToQueue([this](CaptureQueue& queue) { gap_.Interrupted(queue); });
}

bool AlsaCaptureStream::Reader::Restart(int error) {
  if (error == -ESTRPIPE) {
    const int resumed = snd_pcm_resume(pcm_);
    if (resumed == 0) return true;
    if (resumed == -EAGAIN) return false;  // the card is still waking: the next turn asks again
  }
  return snd_pcm_prepare(pcm_) == 0 && snd_pcm_start(pcm_) == 0;
}
