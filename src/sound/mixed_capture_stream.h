#pragma once
#include <memory>
#include <optional>

#include "platform/capture_gap.h"
#include "platform/wavein_sessions.h"
#include "sound/clock_mix.h"
#include "sound/held_mix.h"
#include "sound/server_recording.h"

// The desktop's default input and what its default output plays, recorded together into one
// take (a call, a lesson, a commentary): both sides on the server watch's one connection, so
// that their sound arrives on one thread, each followed as its own device is. They run on clocks
// of their own, so each is resampled to the take's pace, that of the system's clock, by a
// ClockedSide, and their sum goes to the queue, saturated at full scale, held back while both
// run short after a stall (HeldMix). A side that delivers nothing is silence; the take is gone
// only when both sides are.
class MixedCaptureStream final : public CaptureStream {
 public:
  static MMRESULT Open(PulseServerWatch& server, const WAVEFORMATEX& format, CaptureQueue& queue,
                       std::unique_ptr<CaptureStream>& stream);
  ~MixedCaptureStream() override;

  MMRESULT Start() override;
  void Stop() override;

 private:
  class Side;
  MixedCaptureStream(PulseServerWatch& server, const WAVEFORMATEX& format, CaptureQueue& queue);
  // With the client's lock held.
  // The frames due by now, taken from both sides and handed to the queue.
  void MixUntilNow();
  void Mix(size_t frames, bool flushing);
  void SideGone();

  PulseClient& client_;
  const WAVEFORMATEX format_;
  CaptureQueue& queue_;
  // Under the client's lock.
  bool running_ = false;
  bool paced_ = false;      // the running part's time has begun
  bool quietOver_ = false;  // neither side has delivered for a while
  std::chrono::steady_clock::time_point since_;  // the running part's start
  uint64_t producedSince_ = 0;                   // frames handed to the queue since then
  size_t heldBack_ = 0;                          // frames due that the mix held back
  std::vector<float> mix_;
  std::vector<uint8_t> written_;
  std::optional<PulseClient::Alarm> quiet_;  // mixes on while neither side delivers
  std::optional<HeldMix> held_;
  std::unique_ptr<Side> microphone_, computer_;  // last: gone before what they tell
};
