#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/wavein.h"

// The buffers that one open wave-in device holds, filled in the order they were added, and the
// samples that arrived while no buffer was queued (the backlog), which fill the next buffers
// first. A filled buffer is marked done and posted to the window as MM_WIM_DATA (unhurried while
// sound keeps coming, at once when the device goes). Thread-safe:
// the capture side delivers while the application adds buffers and takes them back.
class CaptureQueue {
 public:
  // window 0 posts nothing. The backlog keeps at most backlogLimit bytes; more is dropped.
  CaptureQueue(HWAVEIN handle, HWND window, size_t backlogLimit);

  // False, and the buffer is not taken, the first time it is added after the device is gone and
  // nothing it captured is left.
  bool Add(WAVEHDR* header);
  void Deliver(const uint8_t* data, size_t bytes);
  // The device is gone (unplugged): the buffer being filled comes back with what it holds, so the
  // application learns of it when it queues the next; what was captured before still fills
  // buffers added later. The other queued buffers stay until a reset.
  void DeviceGone();
  // Hands back the buffer being filled, when it holds bytes; the empty ones stay queued.
  void ReturnPartlyFilled();
  // Hands back every buffer (empty ones with 0 bytes), forgets the backlog and restarts the
  // count of captured bytes.
  void ReturnAll();

  // Samples the source itself could not keep (an overrun, a stall), lost ahead of the last
  // deliveredSince bytes it delivered; of one side of a mix, when side is given, which the mix
  // filled with that side's silence.
  void CountLost(uint64_t bytes, uint64_t deliveredSince = 0, std::optional<CaptureSide> side = {});

  bool HoldsBuffers() const;
  uint64_t CapturedBytes() const;
  // Bytes dropped because the backlog was full, and those counted lost by the source: how many,
  // where in the take and in how many places. Losses with no sound kept between them are one place.
  CaptureLoss Loss() const;

 private:
  void FillBuffers(const uint8_t*& data, size_t& bytes, bool unhurried);
  // Hands the first queued buffer back as done; an unhurried one may wait for the window to wake.
  void CompleteHead(bool unhurried = false);
  // bytes lost after keptBefore bytes of the take.
  void AddLoss(uint64_t bytes, uint64_t keptBefore, std::optional<CaptureSide> side = {});

  const HWAVEIN handle_;
  const HWND window_;
  const size_t backlogLimit_;
  mutable std::mutex mutex_;
  std::deque<WAVEHDR*> buffers_;
  std::vector<uint8_t> backlog_;
  size_t backlogRead_ = 0;  // bytes at the front of backlog_ already handed out
  uint64_t captured_ = 0;
  uint64_t kept_ = 0;  // captured and not dropped: what the take holds
  CaptureLoss loss_;
  bool gone_ = false;
  bool goneTold_ = false;  // an add was refused since
};
