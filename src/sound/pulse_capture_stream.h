#pragma once
#include <pulse/pulseaudio.h>

#include <memory>
#include <string>

#include "platform/capture_gap.h"
#include "platform/wavein_sessions.h"
#include "sound/capture_devices.h"
#include "sound/pulse_server_watch.h"

// One device of the sound server, recorded through the server's own client library in the exact
// wave format (the server converts), on the watch's connection. A source chosen by name never
// moves to another source: when it goes (a microphone unplugged, an output removed) the server
// ends the stream, as it does when the server itself dies, and the queue is told that the device
// is gone, so that a take holds nothing but this source. The default input is followed by the
// server wherever it goes; what the default output plays is followed here, from output to output,
// also mid-take, and where the stream is anywhere else meanwhile (the server moves it when its
// output goes) it records silence. The sound arrives on the connection's thread, straight into
// the queue; every wait on the server is bounded.
class PulseCaptureStream final : public CaptureStream {
 public:
  static MMRESULT Open(PulseServerWatch& server, const CaptureDevice& device, const WAVEFORMATEX& format,
                       CaptureQueue& queue, std::unique_ptr<CaptureStream>& stream);
  ~PulseCaptureStream() override;

  MMRESULT Start() override;
  void Stop() override;

 private:
  PulseCaptureStream(PulseServerWatch& server, const CaptureDevice& device, const WAVEFORMATEX& format,
                     CaptureQueue& queue);
  MMRESULT Connect();
  // With the client's lock held.
  void Readable();
  void StateChanged();
  void Gone();
  void Follow(const ServerState& state);
  void MoveToTarget();
  void Moved();

  PulseServerWatch& server_;
  PulseClient& client_;
  const CaptureDevice device_;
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
  // Following the default output.
  int follower_ = 0;
  std::string target_;         // the source it should record now
  bool onTarget_ = true;       // it records there
  std::string movingTo_;
  pa_operation* moving_ = nullptr;
};
