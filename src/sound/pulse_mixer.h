#pragma once
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/mixer_model.h"
#include "sound/capture_devices.h"
#include "sound/pulse_server_watch.h"

// A source of the sound server in the mixer service's model: one wave-in destination whose source
// selector holds the source's ports by their descriptions (an unavailable one marked so), or one
// input, "Capture", for a source without ports (a monitor); the port in use is on unless the
// source is muted. Each input's fader is the source's own volume.
MixerModel SourceMixerModel(const ServerSource& source);

// The mixers of the sound server's devices, each the model above of the source it records now.
//
// Read from what the server watch last read, so that no call waits for the server; written
// without waiting either: the chosen input becomes the source's active port (and the source is
// unmuted), and a volume goes to the server at once and then at most every kWriteInterval with
// the last one asked for. Until the server's own state shows a write, reads show what was written.
// The volume just read, written back with no write in between, is not sent: it would undo what
// another program changed meanwhile.
class PulseMixer {
 public:
  explicit PulseMixer(PulseServerWatch& server);
  ~PulseMixer();
  PulseMixer(const PulseMixer&) = delete;
  PulseMixer& operator=(const PulseMixer&) = delete;

  MMRESULT Describe(const CaptureDevice& device, MixerModel& model);
  MMRESULT Apply(const CaptureDevice& device, DWORD controlId, const std::vector<LONG>& values);
  // What the caller was told of the device's controls.
  void ValuesRead(const CaptureDevice& device, DWORD controlId, const std::vector<LONG>& values);

  static constexpr std::chrono::milliseconds kWriteInterval{50};

 private:
  // What was asked of one source and is not yet seen in the server's state.
  struct Written {
    std::vector<uint32_t> volume;  // empty: none asked for
    bool volumeUnsent = false;     // asked for while the last write's interval runs
    std::string port;              // empty: none asked for
    bool unmuted = false;
    int unanswered = 0;            // requests on their way
    uint64_t answeredAt = 0;       // reads begun when the last answer came
  };
  struct Request {
    PulseMixer* mixer;
    std::string source;
    pa_operation* operation = nullptr;
  };

  // With the client's lock held.
  // The server's source as it stands, or as it will once what was written reaches it.
  ServerSource Shown(const ServerSource& source);
  bool Unseen(const Written& written) const;
  void SendVolume(const std::string& source, Written& written);
  // Sends one request about source; its answer counts for written.
  template <class Send>
  void Ask(const std::string& source, Written& written, Send send);
  void Answered(Request& request);
  void IntervalOver();

  PulseServerWatch& server_;
  std::map<std::string, Written> written_;  // by source
  std::map<std::string, std::vector<LONG>> volumeRead_;  // by source: the last read, until a write
  std::list<Request> requests_;
  std::optional<PulseClient::Alarm> interval_;  // destroyed with the lock held
};
