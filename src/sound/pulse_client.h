#pragma once
#include <pulse/pulseaudio.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// One connection to the desktop's sound server through its client library, served by a thread
// of its own (libpulse's threaded main loop). It never starts a server, and it honours
// PULSE_SERVER as every client of the server does.
//
// Every call into libpulse for this connection is made with a Lock held; the callbacks run on
// the loop's thread with it held. Waits are bounded: a server that never answers only makes them
// time out.
class PulseClient {
 public:
  // Called on the loop's thread, lock held, at every change of the connection's state.
  using StateChanged = std::function<void(pa_context_state_t)>;
  // Starts connecting at once.
  explicit PulseClient(StateChanged changed = {});
  ~PulseClient();
  PulseClient(const PulseClient&) = delete;
  PulseClient& operator=(const PulseClient&) = delete;

  class Lock {
   public:
    explicit Lock(const PulseClient& client) : loop_(client.loop_) { pa_threaded_mainloop_lock(loop_); }
    ~Lock() { pa_threaded_mainloop_unlock(loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

  // With the lock held.
  pa_context* Context() const { return context_; }
  pa_context_state_t State() const { return pa_context_get_state(context_); }
  // Drops the connection and tries again, now; for a connection that failed or ended.
  void Reconnect();
  // Calls run on the loop's thread, lock held, after delay.
  void After(std::chrono::milliseconds delay, std::function<void()> run);

  // A timer of the loop's thread that its owner sets as often as it likes, and which is gone
  // with its owner; made, set and destroyed with the lock held.
  class Alarm {
   public:
    Alarm(PulseClient& client, std::function<void()> due);
    ~Alarm();
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;
    // Runs due, lock held, after delay (instead of when it was set for before).
    void Set(std::chrono::milliseconds delay);
    bool IsSet() const { return set_; }

   private:
    pa_mainloop_api* api_;
    pa_time_event* event_;
    std::function<void()> due_;
    bool set_ = false;
  };

  // A request whose answer calls into its owner, cancelled when the owner goes first or asks
  // again, so that an answer that comes late finds nothing freed (the library cancels a stream's
  // requests only once the server has confirmed its end). Set, reset and destroyed with the lock
  // held; a refused request (null) is held as none.
  class Request {
   public:
    Request() = default;
    ~Request() { Reset(); }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    // Whether the server took the request.
    bool Set(pa_operation* operation) {
      Reset();
      operation_ = operation;
      return operation_ != nullptr;
    }
    void Reset() {
      if (!operation_) return;
      if (pa_operation_get_state(operation_) == PA_OPERATION_RUNNING) pa_operation_cancel(operation_);
      pa_operation_unref(operation_);
      operation_ = nullptr;
    }

   private:
    pa_operation* operation_ = nullptr;
  };

  // Without the lock: waits until done, which is asked with the lock held, or until patience has
  // run out; whether done. A callback that may have made it true calls Wake.
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds patience) const;
  void Wake() const;

 private:
  void Connect();

  pa_threaded_mainloop* loop_;
  pa_context* context_ = nullptr;
  StateChanged changed_;
  mutable std::mutex wakeMutex_;
  mutable std::condition_variable woken_;
  mutable uint64_t wakes_ = 0;
};
