#include "platform/capture_queue.h"

#include <algorithm>
#include <cstring>

#include "platform/window_messages.h"

CaptureQueue::CaptureQueue(HWAVEIN handle, HWND window, size_t backlogLimit)
    : handle_(handle), window_(window), backlogLimit_(backlogLimit) {}

bool CaptureQueue::Add(WAVEHDR* header) {
  std::lock_guard lock(mutex_);
  const bool nothingLeft = gone_ && backlogRead_ == backlog_.size();
  // Refused once, so the application hears of it once; later buffers wait like those that were
  // queued when the device went.
  if (nothingLeft && !goneTold_) {
    goneTold_ = true;
    return false;
  }
  header->dwBytesRecorded = 0;
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  buffers_.push_back(header);
  if (nothingLeft) return true;
  const uint8_t* data = backlog_.data() + backlogRead_;
  size_t bytes = backlog_.size() - backlogRead_;
  FillBuffers(data, bytes, false);
  backlogRead_ = backlog_.size() - bytes;
  // Bytes already handed out are cut away only now and then, so a long backlog is not moved for
  // every buffer.
  if (bytes == 0) {
    backlog_.clear();
    backlogRead_ = 0;
  } else if (backlogRead_ > backlog_.size() / 2) {
    backlog_.erase(backlog_.begin(), backlog_.begin() + static_cast<std::ptrdiff_t>(backlogRead_));
    backlogRead_ = 0;
  }
  if (gone_ && !buffers_.empty()) CompleteHead();  // no more sound is coming for the rest of it
  return true;
}

void CaptureQueue::DeviceGone() {
  std::lock_guard lock(mutex_);
  gone_ = true;
  if (!buffers_.empty()) CompleteHead();
}

void CaptureQueue::Deliver(const uint8_t* data, size_t bytes) {
  std::lock_guard lock(mutex_);
  captured_ += bytes;
  const size_t delivered = bytes;
  // Samples only wait in the backlog while no buffer is queued, so older ones are never overtaken.
  // The stream delivers again within a fragment, so the window need not wake for these at once.
  if (backlog_.empty()) FillBuffers(data, bytes, true);
  const size_t waiting = std::min(bytes, backlogLimit_ - (backlog_.size() - backlogRead_));
  backlog_.insert(backlog_.end(), data, data + waiting);
  const size_t dropped = bytes - waiting;
  kept_ += delivered - dropped;
  AddLoss(dropped, kept_);  // after what was kept
}

void CaptureQueue::FillBuffers(const uint8_t*& data, size_t& bytes, bool unhurried) {
  while (bytes > 0 && !buffers_.empty()) {
    WAVEHDR* head = buffers_.front();
    const size_t room = head->dwBufferLength - head->dwBytesRecorded;
    const size_t taken = std::min(room, bytes);
    std::memcpy(head->lpData + head->dwBytesRecorded, data, taken);
    head->dwBytesRecorded += static_cast<DWORD>(taken);
    data += taken;
    bytes -= taken;
    if (head->dwBytesRecorded == head->dwBufferLength) CompleteHead(unhurried);
  }
}

void CaptureQueue::ReturnPartlyFilled() {
  std::lock_guard lock(mutex_);
  if (buffers_.empty() || buffers_.front()->dwBytesRecorded == 0) return;
  CompleteHead();
}

void CaptureQueue::ReturnAll() {
  std::lock_guard lock(mutex_);
  while (!buffers_.empty()) CompleteHead();
  backlog_.clear();
  backlogRead_ = 0;
  captured_ = 0;
  kept_ = 0;
}

// Posting under the lock keeps the messages in the order the buffers were filled.
void CaptureQueue::CompleteHead(bool unhurried) {
  WAVEHDR* header = buffers_.front();
  buffers_.pop_front();
  header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
  if (!window_) return;
  const auto handle = reinterpret_cast<WPARAM>(handle_);
  const auto data = reinterpret_cast<LPARAM>(header);
  if (unhurried)
    PostMessageUnhurried(window_, MM_WIM_DATA, handle, data);
  else
    PostMessage(window_, MM_WIM_DATA, handle, data);
}

void CaptureQueue::CountLost(uint64_t bytes, uint64_t deliveredSince, std::optional<CaptureSide> side) {
  std::lock_guard lock(mutex_);
  // A mix went on through its side's gap: the loss began that much before what came since.
  const uint64_t since = deliveredSince + (side ? bytes : 0);
  AddLoss(bytes, kept_ - std::min(since, kept_), side);
}

void CaptureQueue::AddLoss(uint64_t bytes, uint64_t keptBefore, std::optional<CaptureSide> side) {
  if (bytes == 0) return;
  if (side) loss_.sideBytes[*side] += bytes;
  // A backlog full for a minute drops every delivery: still one gap in the take.
  const bool samePlace = loss_.times > 0 && keptBefore == loss_.lastAtByte;
  if (!samePlace && loss_.times++ == 0) loss_.firstAtByte = keptBefore;
  loss_.lastAtByte = keptBefore;
  loss_.bytes += bytes;
}

bool CaptureQueue::HoldsBuffers() const {
  std::lock_guard lock(mutex_);
  return !buffers_.empty();
}

uint64_t CaptureQueue::CapturedBytes() const {
  std::lock_guard lock(mutex_);
  return captured_;
}

CaptureLoss CaptureQueue::Loss() const {
  std::lock_guard lock(mutex_);
  return loss_;
}
