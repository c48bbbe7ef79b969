#pragma once
// Two sounds recorded on clocks of their own (a USB headset's and the sound card's), mixed at one
// pace. Each side's sound waits in a queue of its own and is resampled on its way out, at a ratio
// that a control loop adjusts so that the queue stays at its mark: a side whose clock runs fast
// fills its queue and is taken a little faster, one that runs slow a little slower. So the sides
// stay together for hours, and neither runs dry nor overflows while it delivers; a side that
// delivers nothing is silence. Single-threaded: its owner calls it from one thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct SpeexResamplerState_;

class ClockedSide {
 public:
  // Frames of channels samples at rate, which wait markSeconds on average before they are mixed.
  ClockedSide(int channels, double rate, double markSeconds);
  ~ClockedSide();
  ClockedSide(const ClockedSide&) = delete;
  ClockedSide& operator=(const ClockedSide&) = delete;

  // Sound sampled on the side's own clock, interleaved, full scale at ±1, as it arrives: after
  // the mix has taken what was due until then, so that the queue's level is measured truly.
  // behindSeconds: what was due and the mix has held back, which the queue may hold beyond its
  // mark. The frames cut to keep in step with the others, if any.
  size_t Add(const float* samples, size_t frames, double behindSeconds = 0);
  // Adds the next frames of the side, at the mix's pace, to out (interleaved); where the queue
  // has run dry, nothing is added. How many frames it had.
  size_t MixInto(float* out, size_t frames);
  // Everything still queued goes out at the present ratio, as for the end of a take.
  size_t Flush(float* out, size_t frames);

  // It holds its mark and gives out: the mix can begin.
  bool Ready() const { return level_ >= 0; }
  // What waits, in the queue and in the resampler, as time.
  double QueuedSeconds() const;
  // Input frames taken per frame given out: above 1 for a side whose clock runs fast.
  double Pace() const { return pace_; }
  // Frames it dropped to catch up with the others after a burst far beyond its mark.
  uint64_t DroppedFrames() const { return dropped_; }
  // Frames it has received; of them, those the resampler has taken in, and the time (in its own
  // frames) of those it has given out.
  uint64_t ReceivedFrames() const { return received_; }
  uint64_t TakenFrames() const { return taken_; }
  double GivenFrames() const { return given_; }

 private:
  // The level to hold is learnt over the next second, from the queue as it stands.
  void LearnLevel();
  void Steer(double seconds, double meanLevel);

  const int channels_;
  const double rate_;
  const double mark_;
  SpeexResamplerState_* resampler_;
  std::vector<float> queue_;  // interleaved
  std::vector<float> resampled_;
  size_t queueStart_ = 0;     // samples of queue_ already taken
  double pace_ = 1;
  double level_ = -1;         // the queue's level, smoothed; negative until the mark was first reached
  double target_ = 0;         // the level held
  double learning_ = 0;       // seconds since the mark was reached
  double learnt_ = 0;         // the level's integral over them
  double integral_ = 0;
  uint64_t dropped_ = 0;
  uint64_t received_ = 0;
  uint64_t taken_ = 0;
  double given_ = 0;
};

// Adds two sides' frames and writes them in a wave format, saturated at full scale rather than
// wrapped.
void WriteMix(const std::vector<float>& mix, int bitsPerSample, std::vector<uint8_t>& out);
