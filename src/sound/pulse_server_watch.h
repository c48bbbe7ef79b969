#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "sound/pulse_client.h"
#include "sound/server_inputs.h"

// Keeps a connection to the desktop's sound server and follows its sources, outputs and
// defaults: they are read when it connects and again whenever the server says one of them
// changed. A server that is not there, or goes, is tried again every second, so one that starts
// later (a login that starts this program first, a restarted server) is found; a read the server
// refuses keeps what was read before and is tried again.
//
// The connection is shared with whatever else talks to this server (capture streams, the mixer),
// so that their sound, their answers and the server's news all arrive on its one thread.
class PulseServerWatch {
 public:
  // Told, on the watch's own thread, the server's state each time it was read, and nothing when
  // no server answers: at the first failed try and whenever one goes.
  using Told = std::function<void(const std::optional<ServerState>&)>;
  explicit PulseServerWatch(Told told = {});

  // Waits up to patience for the first word (a state or nothing) to have been told; false when
  // the server has not answered by then.
  bool WaitForFirstWord(std::chrono::milliseconds patience) const;

  PulseClient& Client() { return client_; }

  // The rest with the client's lock held.
  // The state last read; nothing while no server answers.
  const std::optional<ServerState>& State() const { return state_; }
  // Reads begun so far, and how many had begun when the state now held was asked for: a state
  // asked for after something was done on the server shows it.
  uint64_t ReadsBegun() const { return readsBegun_; }
  uint64_t StateAskedAt() const { return stateAskedAt_; }
  // Told, on the connection's thread, every state read from now on, until unfollowed.
  int Follow(std::function<void(const ServerState&)> follower);
  void Unfollow(int id);

 private:
  void Changed(pa_context_state_t state);
  void Read();
  // A request the server refused fails the read.
  void Ask(pa_operation* operation);
  void ReadDone();
  void Refused();
  void Tell(const std::optional<ServerState>& state);

  Told told_;
  // The loop's thread's own, under the client's lock.
  bool told_once_ = false;
  int reading_ = 0;  // reads of the server still to come back
  bool readAgain_ = false;
  bool readFailed_ = false;
  ServerState read_;
  std::optional<ServerState> state_;
  uint64_t readsBegun_ = 0;
  uint64_t stateAskedAt_ = 0;
  std::map<int, std::function<void(const ServerState&)>> followers_;
  int lastFollower_ = 0;
  PulseClient client_;  // last: its thread goes first
};
