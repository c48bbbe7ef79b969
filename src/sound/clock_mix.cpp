#include "sound/clock_mix.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
// How fast the smoothed level follows the queue: half a second smooths out the fragments sound
// arrives in (a tenth of a second each) while following any clock's drift.
constexpr double kSmoothingSeconds = 0.5;
// The control loop settles in about three seconds without overshoot (critically damped, 0.3 rad/s),
// and never corrects by more than 1 %: far more than two clocks differ, little enough to keep a
// tone's pitch.
constexpr double kProportional = 0.6;
constexpr double kIntegral = 0.09;
constexpr double kLargestCorrection = 0.01;
// The level the queue settles at, around its mark, depends on the fragments the side's sound
// comes in: it is learnt over the first seconds, and held from then on.
constexpr double kLearningSeconds = 1;
// A queue this far beyond its mark and what the mix holds back (a side that sends what its
// server kept after the mix went on without it) is cut back to it at once rather than caught up
// with slowly.
constexpr double kBurstBeyondMark = 3;
// The sound servers' own default (PulseAudio's "speex-float-1"): a short filter is enough for a
// ratio within a hundredth of one, and a longer one would cost the mix more than both its
// streams together.
constexpr int kQuality = 1;
// The ratio in steps of 2/65536 (31 parts in a million, which the loop's integral evens out);
// the library's arithmetic does not take finer fractions. The numerator is always odd: the
// library reduces the fraction, and its position between two input frames, kept in the reduced
// denominator's units, loses what the coarser units cannot hold (all of it at 1/1): a click.
constexpr spx_uint32_t kRatioDenominator = 65536;
}  // namespace

ClockedSide::ClockedSide(int channels, double rate, double markSeconds)
    : channels_(channels), rate_(rate), mark_(markSeconds) {
  int error = RESAMPLER_ERR_SUCCESS;
  const auto hertz = static_cast<spx_uint32_t>(std::lround(rate));
  resampler_ = speex_resampler_init(static_cast<spx_uint32_t>(channels), hertz, hertz, kQuality, &error);
  if (!resampler_) throw std::runtime_error(speex_resampler_strerror(error));
}

ClockedSide::~ClockedSide() { speex_resampler_destroy(resampler_); }

double ClockedSide::QueuedSeconds() const {
  // The resampler takes its input in blocks of its own: what waits is what came and has not
  // yet gone out.
  return (static_cast<double>(received_ - dropped_) - given_) / rate_;
}

size_t ClockedSide::Add(const float* samples, size_t frames, double behindSeconds) {
  queue_.insert(queue_.end(), samples, samples + frames * static_cast<size_t>(channels_));
  received_ += frames;
  if (level_ < 0 && QueuedSeconds() >= mark_) LearnLevel();
  const size_t queued = (queue_.size() - queueStart_) / static_cast<size_t>(channels_);
  const double beyond = QueuedSeconds() - behindSeconds;
  if (beyond > mark_ * (1 + kBurstBeyondMark)) {
    const size_t excess = std::min(queued, static_cast<size_t>((beyond - mark_) * rate_));
    queueStart_ += excess * static_cast<size_t>(channels_);
    dropped_ += excess;
    LearnLevel();  // afresh from there, as at the start
    return excess;
  }
  return 0;
}

size_t ClockedSide::MixInto(float* out, size_t frames) {
  // Until it holds its mark, a side gives nothing: so it starts, and starts again after running
  // dry, in step with the other.
  if (level_ < 0) return 0;
  const double before = QueuedSeconds();
  const size_t given = Flush(out, frames);
  // Short while sound is still queued is the resampler filling its filter, not a dry queue.
  if (given < frames && queueStart_ == queue_.size()) {
    level_ = -1;
    integral_ = 0;
  } else if (static_cast<double>(frames) <= mark_ * rate_) {
    // The queue ran down evenly over the frames: its mean over them, whatever the moments the
    // side's fragments came at. More than the mark at once is a mix catching up after a stall,
    // which says nothing of the clocks.
    Steer(static_cast<double>(frames) / rate_, (before + QueuedSeconds()) / 2);
  }
  return given;
}

size_t ClockedSide::Flush(float* out, size_t frames) {
  resampled_.resize(frames * static_cast<size_t>(channels_));
  auto taken = static_cast<spx_uint32_t>((queue_.size() - queueStart_) / static_cast<size_t>(channels_));
  auto given = static_cast<spx_uint32_t>(frames);
  if (speex_resampler_process_interleaved_float(resampler_, queue_.data() + queueStart_, &taken, resampled_.data(),
                                                &given) != RESAMPLER_ERR_SUCCESS)
    return 0;
  queueStart_ += taken * static_cast<size_t>(channels_);
  taken_ += taken;
  given_ += static_cast<double>(given) * pace_;
  for (size_t i = 0; i < given * static_cast<size_t>(channels_); ++i) out[i] += resampled_[i];
  // What was taken leaves the front once it is half the queue, so the queue neither moves on
  // every call nor grows.
  if (queueStart_ > queue_.size() / 2) {
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(queueStart_));
    queueStart_ = 0;
  }
  return given;
}

void ClockedSide::LearnLevel() {
  level_ = QueuedSeconds();
  learning_ = learnt_ = 0;
}

void ClockedSide::Steer(double seconds, double meanLevel) {
  if (learning_ < kLearningSeconds) {
    // The plain mean over the first second, not the smoothed level, which still lags behind the
    // queue's first filling then: held from a lagging start, the level would seem to drift, and
    // the loop would bend the pitch for seconds to follow it.
    learnt_ += meanLevel * seconds;
    learning_ += seconds;
    level_ = target_ = learnt_ / learning_;
    return;
  }
  level_ += (meanLevel - level_) * std::min(1.0, seconds / kSmoothingSeconds);
  const double error = level_ - target_;
  integral_ = std::clamp(integral_ + error * seconds, -kLargestCorrection / kIntegral, kLargestCorrection / kIntegral);
  const double correction =
      std::clamp(kProportional * error + kIntegral * integral_, -kLargestCorrection, kLargestCorrection);
  const auto numerator = static_cast<spx_uint32_t>(2 * std::lround(((1 + correction) * kRatioDenominator - 1) / 2) + 1);
  pace_ = static_cast<double>(numerator) / kRatioDenominator;
  const auto hertz = static_cast<spx_uint32_t>(std::lround(rate_));
  speex_resampler_set_rate_frac(resampler_, numerator, kRatioDenominator, hertz, hertz);
}

namespace {
// Half away from zero, as lround, without its call: this runs for every sample of a take.
int Rounded(float value) { return static_cast<int>(value + (value < 0 ? -0.5f : 0.5f)); }
}  // namespace

void WriteMix(const std::vector<float>& mix, int bitsPerSample, std::vector<uint8_t>& out) {
  const size_t start = out.size();
  if (bitsPerSample == 8) {
    out.resize(start + mix.size());
    uint8_t* to = out.data() + start;
    for (const float sample : mix) *to++ = static_cast<uint8_t>(Rounded(std::clamp(sample, -1.0f, 1.0f) * 127.0f) + 128);
    return;
  }
  out.resize(start + 2 * mix.size());
  uint8_t* to = out.data() + start;
  for (const float sample : mix) {
    const int value = std::clamp(Rounded(std::clamp(sample, -1.0f, 1.0f) * 32768.0f), -32768, 32767);
    *to++ = static_cast<uint8_t>(value & 0xFF);
    *to++ = static_cast<uint8_t>((value >> 8) & 0xFF);
  }
}
