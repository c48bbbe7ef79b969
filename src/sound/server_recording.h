#pragma once
#include <pulse/pulseaudio.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mm_types.h"
#include "sound/capture_devices.h"
#include "sound/pulse_server_watch.h"

// One device of the sound server recorded on the watch's connection, in the exact sample format
// (the server converts), its sound handed on in order on the connection's thread. A source chosen
// by name never moves to another: when it goes (a microphone unplugged, an output removed) the
// server ends the stream, as when the server itself dies, and the recording is gone. The default
// input is moved by the server wherever the desktop's default goes. What the default output plays
// is followed here: when another output becomes the default, a stream is opened on its sound, and
// the one before hands on what it had sampled until then and is closed. (Moving a stream instead
// would make the servers remember the move for the recorder's next streams.) Every wait on the
// server is bounded.
class ServerRecording {
 public:
  // Told on the connection's thread, with its lock held.
  class Listener {
   public:
    virtual ~Listener() = default;
    // The next sound; data null for a hole the server left in its stream.
    virtual void Sound(const uint8_t* data, size_t bytes) = 0;
    // All the frames handed on since the start, as of now: when the start was answered, and after
    // every read.
    virtual void Heard(uint64_t frames) = 0;
    // Nothing more comes: the device, or the server, is gone.
    virtual void Gone() = 0;
  };

  ServerRecording(PulseServerWatch& server, const CaptureDevice& device, const pa_sample_spec& sampleFormat,
                  Listener& listener);
  ~ServerRecording();
  ServerRecording(const ServerRecording&) = delete;
  ServerRecording& operator=(const ServerRecording&) = delete;

  // Without the client's lock: connects the stream, corked.
  MMRESULT Connect();
  // Without the lock: the sound flows once the server has answered.
  MMRESULT Start();
  // Without the lock: what was sampled before the stop still on its way is waited for and handed
  // on; nothing sampled later. False when nothing was running.
  bool Stop();
  // Without the lock: the server sends the sound in fragments of a second's half rather than its
  // tenth while unhurried, each stream of the recording and those it opens later.
  void SetUnhurried(bool unhurried);

 private:
  struct Leg;
  // With the lock held.
  Leg* Open(const std::string& source);
  bool Listed(const Leg& leg) const;
  void Readable(Leg& leg);
  void StateChanged(Leg& leg);
  void Follow(const ServerState& state);
  void Superseded(Leg& leg);
  void HandOver();
  void Retire();
  void Uncork(Leg& leg);
  void Ended();
  uint64_t LatencyBytes(pa_stream* stream) const;
  bool RecordsAnIdleOutput() const;
  void SilenceBefore(size_t readableBytes);
  uint8_t SilenceByte() const { return spec_.format == PA_SAMPLE_U8 ? 0x80 : 0; }
  pa_buffer_attr BufferAttributes() const;
  // How long what a stream had sampled may still take to come: longer for longer fragments.
  std::chrono::milliseconds InFlightWait() const;

  PulseServerWatch& server_;
  PulseClient& client_;
  const CaptureDevice device_;
  const pa_sample_spec spec_;
  Listener& listener_;
  // Under the client's lock.
  pa_usec_t fragmentMicroseconds_;  // what the server sends at once; half of it is taken at once
  std::deque<std::unique_ptr<Leg>> legs_;  // the first hands its sound on, the others wait
  std::vector<std::unique_ptr<Leg>> retired_;  // closed once no callback of theirs runs
  bool gone_ = false;
  bool started_ = false;     // the server has answered the start
  bool delivering_ = false;  // what is read is handed on
  // When an output that plays nothing was started, and what had been handed on by then; until
  // its first sound.
  struct IdleStart {
    std::chrono::steady_clock::time_point at;
    uint64_t handedOn;
  };
  std::optional<IdleStart> idleStart_;
  bool draining_ = false;    // a stop takes what the stream holds, however little
  bool timingRead_ = false;
  uint64_t handedOn_ = 0;    // bytes, holes included
  int follower_ = 0;
  // Made on connecting and gone with the recording, with the lock held.
  std::optional<PulseClient::Alarm> noOutput_;   // how long a followed output may be missing
  std::optional<PulseClient::Alarm> switchDue_;  // how long a superseded stream may take to hand on
  std::optional<PulseClient::Alarm> sweep_;      // closes the retired streams
  PulseClient::Request startAnswer_;   // its answer calls in here: gone with the recording
  PulseClient::Request timingAnswer_;
};
