#include "platform/capture_gap.h"

#include <algorithm>
#include <cmath>

namespace {
// More than sound servers' blocks make reads run ahead or fall behind (PipeWire's come a tenth
// of a second apart), less than a gap anyone would miss.
constexpr std::chrono::milliseconds kTolerance{250};
// What a server kept after a stall came here within a second, in reads of seconds of sound each.
constexpr std::chrono::seconds kSettleTime{1};
}  // namespace

CaptureGap::CaptureGap(unsigned framesPerSecond, unsigned frameBytes, std::optional<CaptureSide> side)
    : framesPerSecond_(framesPerSecond),
      frameBytes_(frameBytes),
      tolerance_(std::chrono::duration<double>(kTolerance).count() * framesPerSecond),
      side_(side) {}

void CaptureGap::Received(uint64_t frames, Clock::time_point now, CaptureQueue& queue) {
  if (!last_) {
    last_ = Read{now, frames};
    return;
  }
  const double explained = std::chrono::duration<double>(now - last_->at).count() * framesPerSecond_;
  const double fellBehind = explained - static_cast<double>(frames - last_->frames);
  last_ = Read{now, frames};
  // A second jump before the first settled: the first is as settled as it will get.
  if (jump_ && fellBehind > tolerance_) Count(queue);
  if (!jump_) {
    if (fellBehind > tolerance_) jump_ = Jump{fellBehind, fellBehind, frames, now};
    return;
  }
  jump_->missing += fellBehind;
  if (jump_->missing <= tolerance_) {
    jump_.reset();  // the server kept it all
    return;
  }
  if (jump_->missing < jump_->fewestMissing - tolerance_) {
    jump_->placeFrames = frames;
    jump_->calmSince = now;
  }
  jump_->fewestMissing = std::min(jump_->fewestMissing, jump_->missing);
  if (now - jump_->calmSince >= kSettleTime) Count(queue);
}

void CaptureGap::Interrupted(CaptureQueue& queue) {
  if (jump_) Count(queue);
  last_.reset();
}

void CaptureGap::Count(CaptureQueue& queue) {
  const auto missingFrames = static_cast<uint64_t>(std::llround(jump_->fewestMissing));
  queue.CountLost(missingFrames * frameBytes_, (last_->frames - jump_->placeFrames) * frameBytes_, side_);
  jump_.reset();
}
