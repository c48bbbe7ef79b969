#pragma once
#include <map>
#include <memory>
#include <mutex>

#include "platform/capture_queue.h"
#include "platform/wavein.h"

// The sound source behind one open wave-in device. It delivers its samples to the device's
// queue while started.
class CaptureStream {
 public:
  virtual ~CaptureStream() = default;
  virtual MMRESULT Start() = 0;
  // When it returns, every sample captured so far is in the queue and no more arrive.
  virtual void Stop() = 0;
  // Larger, rarer deliveries while nobody sees the take; a stream that cannot ignores it.
  virtual void SetUnhurried(bool) {}
};

// What the wave-in drivers share: handles, buffer preparation and queuing, stop and reset with
// the buffers they hand back, position, error texts. A driver lists its devices and makes the
// capture streams.
class WaveInSessions : public WaveInDriver {
 public:
  MMRESULT Open(HWAVEIN* handle, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                DWORD_PTR instance, DWORD flags) override;
  MMRESULT PrepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size) override;
  MMRESULT UnprepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size) override;
  MMRESULT AddBuffer(HWAVEIN handle, WAVEHDR* header, UINT size) override;
  MMRESULT Start(HWAVEIN handle) override;
  MMRESULT Stop(HWAVEIN handle) override;
  MMRESULT Reset(HWAVEIN handle) override;
  MMRESULT Close(HWAVEIN handle) override;
  MMRESULT GetPosition(HWAVEIN handle, MMTIME* time, UINT size) override;
  MMRESULT GetErrorText(MMRESULT error, char* text, UINT size) override;
  MMRESULT GetLoss(HWAVEIN handle, CaptureLoss* loss) override;
  MMRESULT SetUnhurried(HWAVEIN handle, bool unhurried) override;

 protected:
  ~WaveInSessions() override;

  // Samples that arrive while no buffer is queued are kept for this long before any is dropped.
  static constexpr int kBacklogSeconds = 60;

  // Opens device (WAVE_MAPPER already resolved to 0 and the format checked as 8/16-bit PCM,
  // mono or stereo) delivering into queue.
  virtual MMRESULT OpenStream(UINT device, const WAVEFORMATEX& format, CaptureQueue& queue,
                              std::unique_ptr<CaptureStream>& stream) = 0;

 private:
  struct Session {
    WAVEFORMATEX format;
    std::unique_ptr<CaptureQueue> queue;
    std::unique_ptr<CaptureStream> stream;  // destroyed before the queue it delivers to
  };
  Session* Find(HWAVEIN handle);

  std::mutex mutex_;
  std::map<HWAVEIN, Session> sessions_;
  uintptr_t lastHandle_ = 0;
};
