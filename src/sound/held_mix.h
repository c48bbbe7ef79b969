#pragma once
// The sides' frames summed at the take's pace. Each side holds only its mark, so a mix that
// comes later than that (its thread stood still, or the whole program) finds the sides that were
// giving short, while their servers still keep what was sampled meanwhile; and so does a side
// whose own server is late. What is due is then held back until every side that was giving has
// it again, rather than a gap put into them. A side that gave more keeps the rest for the next
// call. After a second, longer than a server takes to hand on what it kept, what is still
// missing goes out as silence, so a side that has really stopped holds the take back no longer.
// Single-threaded, as its sides are.
#include <chrono>
#include <optional>
#include <vector>

#include "sound/clock_mix.h"

class HeldMix {
 public:
  using Clock = std::chrono::steady_clock;

  HeldMix(int channels, double rate, std::vector<ClockedSide*> sides);

  // The sum of the next frames due, in out (interleaved): all of them, or fewer while held back.
  void Mix(size_t frames, Clock::time_point now, std::vector<float>& out);
  // Everything the sides hold, as for the end of a take, and at least frames.
  void Flush(size_t frames, std::vector<float>& out);
  // The most any side holds, given out to the mix already or still queued, as time.
  double WaitingSeconds() const;

 private:
  struct Side {
    ClockedSide* clocked;
    std::vector<float> ahead;  // given out, not yet mixed
    bool awaited = false;      // it was giving when the hold began
  };
  void Fill(Side& side, size_t frames, bool flushing);
  void Sum(size_t frames, std::vector<float>& out);

  const size_t channels_;
  const double rate_;
  std::vector<Side> sides_;
  std::optional<Clock::time_point> holdSince_;
};
