#pragma once
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/capture_queue.h"

// Sound a capture stream lost without any error. When the whole program stands still (stopped
// from a terminal or by a debugger, a frozen desktop, a machine swapping), its reader stops too;
// the sound server keeps only so much meanwhile and drops the rest without a word. Told after
// every read that left nothing waiting how many frames the stream has delivered and when, it sees
// the time that passed outrun the sound received by more than a few of the blocks servers hand
// sound over in. What the server kept then comes in a burst; once that has settled, what is still
// missing is counted in the queue's loss record where it lies in the take. A card's clock that
// runs a little slower than the system's never gets that far ahead.
//
// Any capture stream feeds one from its own thread; the time is the caller's (a test's card has a
// clock of its own).
class CaptureGap {
 public:
  using Clock = std::chrono::steady_clock;

  // side: the side of a mix whose sound it follows.
  CaptureGap(unsigned framesPerSecond, unsigned frameBytes, std::optional<CaptureSide> side = {});

  void Received(uint64_t frames, Clock::time_point now, CaptureQueue& queue);
  // The stream stopped or was restarted: a gap still settling is counted now, and the time until
  // the next read is no loss.
  void Interrupted(CaptureQueue& queue);

 private:
  struct Read {
    Clock::time_point at;
    uint64_t frames;
  };
  // The sound missing since a jump, while the burst of what the server kept comes in.
  struct Jump {
    double missing;           // frames
    double fewestMissing;     // frames
    uint64_t placeFrames;     // delivered before the gap, where it was fewest
    Clock::time_point calmSince;  // when fewestMissing last fell by more than a block or so
  };
  void Count(CaptureQueue& queue);

  const double framesPerSecond_;
  const unsigned frameBytes_;
  const double tolerance_;  // frames
  const std::optional<CaptureSide> side_;
  std::optional<Read> last_;
  std::optional<Jump> jump_;
};
