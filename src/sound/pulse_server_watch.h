#pragma once
#include <chrono>
#include <functional>
#include <optional>

#include "sound/pulse_client.h"
#include "sound/server_inputs.h"

// Keeps a connection to the desktop's sound server and follows its sources, outputs and
// defaults: they are read when it connects and again whenever the server says one of them
// changed. A server that is not there, or goes, is tried again every second, so one that starts
// later (a login that starts this program first, a restarted server) is found.
class PulseServerWatch {
 public:
  // Told, on the watch's own thread, the server's state each time it was read, and nothing when
  // no server answers: at the first failed try and whenever one goes.
  using Told = std::function<void(const std::optional<ServerState>&)>;
  explicit PulseServerWatch(Told told);

  // Waits up to patience for the first word (a state or nothing) to have been told; false when
  // the server has not answered by then.
  bool WaitForFirstWord(std::chrono::milliseconds patience) const;

 private:
  void Changed(pa_context_state_t state);
  void Read();
  void ReadDone();
  void Tell(const std::optional<ServerState>& state);

  Told told_;
  // The loop's thread's own, under the client's lock.
  bool told_once_ = false;
  bool answered_ = false;  // the last word was a state
  int reading_ = 0;        // reads of the server still to come back
  bool readAgain_ = false;
  ServerState read_;
  PulseClient client_;  // last: its thread goes first
};
