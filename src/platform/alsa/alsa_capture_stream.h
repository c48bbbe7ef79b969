#pragma once
#include <alsa/asoundlib.h>

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/wavein_sessions.h"

// One ALSA capture PCM opened in the exact wave format, read by its own thread for as long as it
// is started, so that the samples reach the queue (or its backlog) however long the application
// takes to hand buffers back. An overrun or a suspend is recovered by restarting the PCM, and
// what it cost is counted in the queue; a card that is gone (unplugged, or its sound server dead)
// ends the capture and the queue is told.
class AlsaCaptureStream final : public CaptureStream {
 public:
  static MMRESULT Open(const std::string& pcmName, const WAVEFORMATEX& format, CaptureQueue& queue,
                       std::unique_ptr<CaptureStream>& stream);
  ~AlsaCaptureStream() override;

  MMRESULT Start() override;
  void Stop() override;

 private:
  AlsaCaptureStream(snd_pcm_t* pcm, const WAVEFORMATEX& format, CaptureQueue& queue, snd_pcm_uframes_t bufferFrames);
  void Run();
  using Clock = std::chrono::steady_clock;
  void ReadSampledBeforeNow();
  // Reads what the PCM has, up to limit frames.
  void ReadAvailable(uint64_t limit = UINT64_MAX);
  void Recover(int error);
  bool Restart(int error);

  snd_pcm_t* const pcm_;
  const unsigned frameBytes_;
  const unsigned rate_;
  const snd_pcm_uframes_t bufferFrames_;
  CaptureQueue& queue_;
  std::vector<uint8_t> chunk_;
  uint64_t framesRead_ = 0;
  Clock::time_point lastRead_;                   // all the PCM had captured was read then
  std::optional<Clock::time_point> restartedAt_;  // the PCM was restarted since the last read
  std::optional<Clock::time_point> failingSince_;  // its first error since the last read

  std::mutex mutex_;  // guards the PCM and the flags
  std::condition_variable wake_;
  bool running_ = false;
  bool quit_ = false;
  std::thread thread_;
};
