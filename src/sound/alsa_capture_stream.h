#pragma once
#include <alsa/asoundlib.h>

#include <memory>
#include <string>
#include <thread>

#include "platform/wavein_sessions.h"

// One ALSA capture PCM opened in the exact wave format, read by its own thread for as long as it
// is started, so that the samples reach the queue (or its backlog) however long the application
// takes to hand buffers back. An overrun or a suspend is recovered by restarting the PCM, and
// what it cost is counted in the queue; a card that is gone (unplugged, or its sound server dead)
// ends the capture and the queue is told.
//
// After the open only that thread calls into ALSA. A sound server that dies can leave its client
// library waiting on itself for good; then only the reader hangs: a watchdog tells the queue the
// device is gone, Start and Stop give up after a bounded wait, and the reader is left behind.
class AlsaCaptureStream final : public CaptureStream {
 public:
  static MMRESULT Open(const std::string& pcmName, const WAVEFORMATEX& format, CaptureQueue& queue,
                       std::unique_ptr<CaptureStream>& stream);
  ~AlsaCaptureStream() override;

  MMRESULT Start() override;
  void Stop() override;

 private:
  class Reader;
  explicit AlsaCaptureStream(std::shared_ptr<Reader> reader);

  std::shared_ptr<Reader> reader_;  // shared with its thread, which may outlive the stream
  std::thread readerThread_;
  std::thread watchdogThread_;
};
