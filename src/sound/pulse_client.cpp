/*
 * Owns a libpulse threaded main loop and one context on it. State callbacks reach changed_ and
 * then Wake, which lets WaitFor's callers wake. After schedules one-shot timers that free
 * themselves, while an Alarm keeps one reusable time event. WaitFor reads a wake counter under its
 * own mutex, checks done under the loop's lock, and sleeps between wakes without holding that
 * lock.
 */
#include "sound/pulse_client.h"

namespace {
struct Timer {
  std::function<void()> run;
};

// Freeing the event runs the destroy callback that After set, TimerFreed, which deletes the Timer
// after run has returned.
void TimerDue(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* userdata) {
  static_cast<Timer*>(userdata)->run();
  api->time_free(event);
}

// Time events take an absolute wall-clock time: a delay of 200 ms becomes the current time of day
// plus 200000 µs.
struct timeval In(std::chrono::milliseconds delay) {
  struct timeval due;
  pa_gettimeofday(&due);
  pa_timeval_add(&due, static_cast<pa_usec_t>(std::chrono::microseconds(delay).count()));
  return due;
}

// Also for a timer still due when the loop is freed.
void TimerFreed(pa_mainloop_api*, pa_time_event*, void* userdata) { delete static_cast<Timer*>(userdata); }
}  // namespace

PulseClient::PulseClient(StateChanged changed) : loop_(pa_threaded_mainloop_new()), changed_(std::move(changed)) {
  // The context is made and connecting before the loop's thread starts, so its first callbacks
  // find context_ set.
  Lock lock(*this);
  Connect();
  pa_threaded_mainloop_start(loop_);
}

PulseClient::~PulseClient() {
  {
    Lock lock(*this);
    // The callback is cleared first, so disconnecting calls neither changed_ nor Wake on an object
    // being destroyed.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

void PulseClient::Connect() {
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Orvellis");
  pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "orvellis");
  pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "orvellis");
  context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Orvellis", properties);
  pa_proplist_free(properties);
  pa_context_set_state_callback(
      context_,
      [](pa_context* context, void* userdata) {
        auto* client = static_cast<PulseClient*>(userdata);
        if (client->changed_) client->changed_(pa_context_get_state(context));
        client->Wake();
      },
      this);
  // A desktop without a server must never get one started by us.
  pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
}

void PulseClient::Reconnect() {
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  Connect();
}

void PulseClient::After(std::chrono::milliseconds delay, std::function<void()> run) {
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  const struct timeval due = In(delay);
  pa_time_event* event = api->time_new(api, &due, TimerDue, new Timer{std::move(run)});
  api->time_set_destroy(event, TimerFreed);
}

PulseClient::Alarm::Alarm(PulseClient& client, std::function<void()> due)
    : api_(pa_threaded_mainloop_get_api(client.loop_)), due_(std::move(due)) {
  // A null time leaves the event disarmed until Set is called.
  event_ = api_->time_new(
      api_, nullptr,
      [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
        auto* alarm = static_cast<Alarm*>(userdata);
        alarm->set_ = false;
        // The event is disarmed and set_ cleared before due_ runs, so due_ may call Set again and
        // stay armed.
        alarm->api_->time_restart(alarm->event_, nullptr);
        alarm->due_();
      },
      this);
}

PulseClient::Alarm::~Alarm() { api_->time_free(event_); }

void PulseClient::Alarm::Set(std::chrono::milliseconds delay) {
  const struct timeval due = In(delay);
  api_->time_restart(event_, &due);
  set_ = true;
}

// The counter is read before done is checked, so a Wake that comes after the check changes it and
// the wait returns at once.
bool PulseClient::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds patience) const {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    uint64_t seen;
    {
      std::lock_guard wake(wakeMutex_);
      seen = wakes_;
    }
    {
      Lock lock(*this);
      if (done()) return true;
    }
    // The loop's lock is never taken while this one is held, since callbacks take them the other
    // way round; a wake between the look and the wait is not missed, as it counts.
    std::unique_lock wake(wakeMutex_);
    // On timeout, done is asked one last time, since it may have become true without a Wake.
    if (!woken_.wait_until(wake, deadline, [&] { return wakes_ != seen; })) {
      wake.unlock();
      Lock lock(*this);
      return done();
    }
  }
}

void PulseClient::Wake() const {
  {
    std::lock_guard wake(wakeMutex_);
    ++wakes_;
  }
  woken_.notify_all();
}
