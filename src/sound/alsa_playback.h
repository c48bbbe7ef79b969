#pragma once
#include <alsa/asoundlib.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/mci_devices.h"

// One file decoded by libsndfile (WAV, MP3 and the rest it reads) and played on ALSA's default
// playback device by its own thread. A pause drops what the device still holds and goes back
// in the file to the frame last heard, so a resume goes on from there.
class AlsaPlayback final : public MciMedia {
 public:
  static MCIERROR Open(const std::string& path, std::unique_ptr<MciMedia>& media);
  ~AlsaPlayback() override;

  MCIERROR Play(std::function<void()> atEnd) override;
  bool Failed() const override { return failed_; }
  MCIERROR Pause() override;
  MCIERROR Resume() override;
  DWORD PositionMs() override;
  DWORD LengthMs() override;

 private:
  AlsaPlayback(SNDFILE* file, const SF_INFO& info);
  bool OpenDevice();
  void Run();
  bool Feed();
  using Clock = std::chrono::steady_clock;
  void Recover(int error);
  bool Drained();
  sf_count_t HeardFrames();
  DWORD FramesToMs(sf_count_t frames) const;

  SNDFILE* const file_;
  const SF_INFO info_;
  snd_pcm_t* pcm_ = nullptr;
  std::vector<short> chunk_;
  sf_count_t chunkFrames_ = 0;   // frames read into chunk_
  sf_count_t chunkWritten_ = 0;  // of those, frames written to the device
  sf_count_t runStart_ = 0;      // file frame at which the device's current run began
  sf_count_t runWritten_ = 0;    // frames written to the device since then
  unsigned deviceRate_ = 0;      // the device's frames per second
  // Once the whole file is written: when what the device held then has had its time to play.
  std::optional<std::chrono::steady_clock::time_point> endDue_;

  std::mutex mutex_;  // guards everything above and below
  std::condition_variable wake_;
  enum class State { Stopped, Playing, Paused, Ended } state_ = State::Stopped;
  std::function<void()> atEnd_;
  bool quit_ = false;
  std::optional<Clock::time_point> failingSince_;  // the first write error since the last write
  std::atomic<bool> failed_{false};  // read in atEnd
  std::thread thread_;
};
