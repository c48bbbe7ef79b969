#pragma once
#include <alsa/asoundlib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/wavein_sessions.h"

// One ALSA capture PCM opened in the exact wave format, read by its own thread for as long as it
// is started, so that the samples reach the queue (or its backlog) however long the application
// takes to hand buffers back. An overrun is recovered by preparing and restarting the PCM, and
// what it cost is counted in the queue; a card that is gone (unplugged) ends the capture and the
// queue is told.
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
  void ReadAvailable();
  void RecoverOverrun();

  snd_pcm_t* const pcm_;
  const unsigned frameBytes_;
  const unsigned rate_;
  CaptureQueue& queue_;
  std::vector<uint8_t> chunk_;
  std::chrono::steady_clock::time_point lastRead_;  // all the PCM had captured was read then

  std::mutex mutex_;  // guards the PCM and the flags
  std::condition_variable wake_;
  bool running_ = false;
  bool quit_ = false;
  std::thread thread_;
};
