/*
 * Turns one server recording into a wave-in stream whose callbacks feed the queue directly on the
 * connection's thread. Open keeps the stream only when its recording connects, and losses are
 * counted both from holes in the sound and from the gap tracker.
 */
#include "sound/pulse_capture_stream.h"

namespace {
pa_sample_spec SampleSpec(const WAVEFORMATEX& format) {
  return {format.wBitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE, format.nSamplesPerSec,
          static_cast<uint8_t>(format.nChannels)};
}
}  // namespace

MMRESULT PulseCaptureStream::Open(PulseServerWatch& server, const CaptureDevice& device, const WAVEFORMATEX& format,
                                  CaptureQueue& queue, std::unique_ptr<CaptureStream>& stream) {
  // If Connect fails, opened frees the stream here and the caller's pointer is left untouched.
  std::unique_ptr<PulseCaptureStream> opened(new PulseCaptureStream(server, device, format, queue));
  const MMRESULT result = opened->recording_.Connect();
  if (result == MMSYSERR_NOERROR) stream = std::move(opened);
  return result;
}

PulseCaptureStream::PulseCaptureStream(PulseServerWatch& server, const CaptureDevice& device,
                                       const WAVEFORMATEX& format, CaptureQueue& queue)
    : client_(server.Client()),
      queue_(queue),
      gap_(format.nSamplesPerSec, format.nBlockAlign),
      recording_(server, device, SampleSpec(format), *this) {}

void PulseCaptureStream::Stop() {
  // Only a recording that really stopped tells the gap tracker of the interruption; the lock is
  // taken because the tracker belongs to the connection's thread.
  if (!recording_.Stop()) return;
  PulseClient::Lock lock(client_);
  gap_.Interrupted(queue_);
}

void PulseCaptureStream::Sound(const uint8_t* data, size_t bytes) {
  if (data)
    queue_.Deliver(data, bytes);
  else
    queue_.CountLost(bytes);  // a gap the server left in the stream
}

void PulseCaptureStream::Heard(uint64_t frames) { gap_.Received(frames, std::chrono::steady_clock::now(), queue_); }

void PulseCaptureStream::Gone() { queue_.DeviceGone(); }
