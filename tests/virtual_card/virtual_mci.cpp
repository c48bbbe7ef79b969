/*
 * Implements the virtual card's media control. VirtualMci opens media only for paths listed in
 * fileLengths. It records every command in sent, returns the code set through Fail for that
 * command kind, and otherwise hands the command to MciDevices. Each opened Media is a player
 * driven by the test's clock: Play starts it, Advance moves its position only while it plays, and
 * reaching the length stops it and calls the callback given to Play.
 */
#include "virtual_card/virtual_mci.h"

#include <algorithm>

class VirtualMci::Media final : public MciMedia {
 public:
  explicit Media(DWORD length) : length_(length) {}

  MCIERROR Play(std::function<void()> atEnd) override {
    atEnd_ = std::move(atEnd);
    state_ = State::Playing;
    // Checked at once, so a file of length 0 stops and calls atEnd during Play itself.
    ReachEnd();
    return 0;
  }
  MCIERROR Pause() override {
    if (state_ == State::Playing) state_ = State::Paused;
    return 0;
  }
  MCIERROR Resume() override {
    if (state_ == State::Paused) state_ = State::Playing;
    return 0;
  }
  DWORD PositionMs() override { return position_; }
  DWORD LengthMs() override { return length_; }

  void Advance(int ms) {
    if (state_ != State::Playing) return;
    // The sum is taken in 64 bits and clamped to the length. For example, position 900, length
    // 1000 and a 300 ms step give 1000, so the file ends.
    position_ = static_cast<DWORD>(std::min<uint64_t>(uint64_t{position_} + static_cast<uint64_t>(ms), length_));
    ReachEnd();
  }

 private:
  void ReachEnd() {
    if (position_ < length_) return;
    // The state becomes Stopped before the callback runs, so later Advance calls leave this media
    // alone.
    state_ = State::Stopped;
    atEnd_();
  }

  const DWORD length_;
  DWORD position_ = 0;
  enum class State { Stopped, Playing, Paused } state_ = State::Stopped;
  std::function<void()> atEnd_;
};

// A code of 0 erases the entry, so the command reaches MciDevices again.
void VirtualMci::Fail(UINT command, MCIERROR code) {
  if (code == 0)
    failures_.erase(command);
  else
    failures_[command] = code;
}

void VirtualMci::Advance(int ms) {
  // The cast holds because OpenMedia is the only place here that creates media, and it always
  // makes a Media.
  ForEachMedia([ms](MciMedia& media) { static_cast<Media&>(media).Advance(ms); });
}

MCIERROR VirtualMci::SendCommand(MCIDEVICEID device, UINT command, DWORD_PTR flags, DWORD_PTR params) {
  // Every record starts with dwCallback.
  sent.push_back({device, command, flags, params ? *reinterpret_cast<const DWORD_PTR*>(params) : 0});
  const auto failure = failures_.find(command);
  if (failure != failures_.end()) return failure->second;
  return MciDevices::SendCommand(device, command, flags, params);
}

MCIERROR VirtualMci::OpenMedia(const std::string& path, std::unique_ptr<MciMedia>& media) {
  const auto file = fileLengths.find(path);
  if (file == fileLengths.end()) return MCIERR_INVALID_FILE;
  media = std::make_unique<Media>(file->second);
  return 0;
}
