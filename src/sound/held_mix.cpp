#include "sound/held_mix.h"

#include <algorithm>

namespace {
// Servers hand on what they kept through a stall within a second of its end.
constexpr std::chrono::seconds kLongestHold{1};
// More than a side's pace ever differs from the mix's.
constexpr double kMostPaceAbove = 0.02;
}  // namespace

HeldMix::HeldMix(int channels, double rate, std::vector<ClockedSide*> sides)
    : channels_(static_cast<size_t>(channels)), rate_(rate) {
  for (ClockedSide* side : sides) sides_.push_back({side, {}, false});
}

void HeldMix::Mix(size_t frames, Clock::time_point now, std::vector<float>& out) {
  size_t shortest = frames;
  for (Side& side : sides_) {
    // A side that has run dry gives nothing until it holds its mark again: the hold waits for
    // it too, or it alone would have the gap.
    if (!holdSince_) side.awaited = side.clocked->Ready();
    Fill(side, frames, false);
    if (side.awaited) shortest = std::min(shortest, side.ahead.size() / channels_);
  }
  size_t mixed = frames;
  if (shortest < frames) {
    if (!holdSince_) holdSince_ = now;
    if (now - *holdSince_ < kLongestHold) mixed = shortest;
  }
  if (mixed == frames) holdSince_.reset();
  Sum(mixed, out);
}

void HeldMix::Flush(size_t frames, std::vector<float>& out) {
  for (Side& side : sides_) Fill(side, frames, true);
  holdSince_.reset();
  Sum(frames, out);
}

double HeldMix::WaitingSeconds() const {
  double most = 0;
  for (const Side& side : sides_)
    most = std::max(most, static_cast<double>(side.ahead.size() / channels_) / rate_ + side.clocked->QueuedSeconds());
  return most;
}

void HeldMix::Fill(Side& side, size_t frames, bool flushing) {
  const size_t have = side.ahead.size() / channels_;
  if (have >= frames) return;
  // Asked for a little more than it can give at any pace, so that it still finds itself dry,
  // but not for all that is due: the zeros it adds into would be written on every call of a
  // long hold.
  const double canGive = std::max(0.0, side.clocked->QueuedSeconds()) * rate_ * (1 + kMostPaceAbove);
  const size_t asked = std::min(frames - have, static_cast<size_t>(canGive) + 2);
  side.ahead.resize((have + asked) * channels_, 0.0f);
  float* to = side.ahead.data() + have * channels_;
  const size_t given = flushing ? side.clocked->Flush(to, asked) : side.clocked->MixInto(to, asked);
  side.ahead.resize((have + given) * channels_);
}

void HeldMix::Sum(size_t frames, std::vector<float>& out) {
  out.assign(frames * channels_, 0.0f);
  for (Side& side : sides_) {
    const size_t samples = std::min(side.ahead.size(), out.size());
    for (size_t i = 0; i < samples; ++i) out[i] += side.ahead[i];
    side.ahead.erase(side.ahead.begin(), side.ahead.begin() + static_cast<std::ptrdiff_t>(samples));
  }
}
