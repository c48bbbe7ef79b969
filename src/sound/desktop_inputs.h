#pragma once
#include <chrono>
#include <optional>

#include "sound/capture_devices.h"
#include "sound/pulse_server_watch.h"

// Keeps the list of capture devices true for the life of the process: the sound server's inputs
// while a server answers, ALSA's own devices while none does. The windows registered for device
// notifications hear of every change.
class DesktopInputs {
 public:
  explicit DesktopInputs(CaptureDevices& devices);

  // Waits up to patience for the first list; false when the server has not answered by then
  // (the list follows when it does).
  bool WaitForFirstList(std::chrono::milliseconds patience) const { return watch_.WaitForFirstWord(patience); }

  // The watch whose connection the server's devices are recorded and mixed through.
  PulseServerWatch& Server() { return watch_; }

 private:
  void Told(const std::optional<ServerState>& state);

  CaptureDevices& devices_;
  std::optional<bool> serverAnswers_;  // the watch's thread's own
  PulseServerWatch watch_;             // last, so that its thread ends first
};
