#pragma once
#include <memory>

#include "platform/capture_gap.h"
#include "platform/wavein_sessions.h"
#include "sound/server_recording.h"

// A wave-in device of the sound server: its recording's sound straight into the queue, on the
// connection's thread, and its losses counted there. When the device goes (a microphone
// unplugged, the server dead) the queue is told that it is gone, so that a take holds nothing
// but this device.
class PulseCaptureStream final : public CaptureStream, private ServerRecording::Listener {
 public:
  static MMRESULT Open(PulseServerWatch& server, const CaptureDevice& device, const WAVEFORMATEX& format,
                       CaptureQueue& queue, std::unique_ptr<CaptureStream>& stream);

  MMRESULT Start() override { return recording_.Start(); }
  void Stop() override;
  void SetUnhurried(bool unhurried) override { recording_.SetUnhurried(unhurried); }

 private:
  PulseCaptureStream(PulseServerWatch& server, const CaptureDevice& device, const WAVEFORMATEX& format,
                     CaptureQueue& queue);
  void Sound(const uint8_t* data, size_t bytes) override;
  void Heard(uint64_t frames) override;
  void Gone() override;

  PulseClient& client_;
  CaptureQueue& queue_;
  CaptureGap gap_;  // the connection's thread's, under its lock
  ServerRecording recording_;  // last: gone before what it tells
};
