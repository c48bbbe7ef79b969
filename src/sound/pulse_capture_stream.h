#pragma once
#include <pulse/pulseaudio.h>

#include <memory>
#include <string>

#include "platform/capture_gap.h"
#include "platform/wavein_sessions.h"
#include "sound/pulse_client.h"

// One source of the sound server, recorded through the server's own client library in the exact
// wave format (the server converts). A named source's stream never moves to another source: when
// its source goes (a microphone unplugged, an output removed) the server ends it, as it does when
// the server itself dies, and the queue is told that the device is gone, so that a take holds
// nothing but this source. With no name, the stream records the desktop's default input and
// follows it, also mid-take. The sound arrives on the connection's own thread, straight into the
// queue; every wait on the server is bounded.
class PulseCaptureStream final : public CaptureStream {
 public:
  static MMRESULT Open(const std::string& source, const WAVEFORMATEX& format, CaptureQueue& queue,
                       std::unique_ptr<CaptureStream>& stream);
  ~PulseCaptureStream() override;

  MMRESULT Start() override;
  void Stop() override;

 private:
  PulseCaptureStream(const WAVEFORMATEX& format, CaptureQueue& queue);
  MMRESULT Connect(const std::string& source);
  // With the client's lock held.
  void Readable();
  void StateChanged();
  void Gone();

  const pa_sample_spec spec_;
  const size_t batchBytes_;  // taken from the stream at once while a take runs
  CaptureQueue& queue_;
  CaptureGap gap_;
  // Under the client's lock.
  pa_stream* stream_ = nullptr;
  bool ready_ = false;       // the stream was connected
  bool gone_ = false;        // the stream ended without being asked to
  bool started_ = false;     // the server has begun sending
  bool delivering_ = false;  // what is read goes to the queue
  bool draining_ = false;    // a stop takes what the stream holds, however little
  bool timingRead_ = false;
  uint64_t readBytes_ = 0;   // all the stream has handed over, gaps included
  PulseClient client_;       // last, so that its thread ends first
};
