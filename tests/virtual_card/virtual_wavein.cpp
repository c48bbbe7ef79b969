/*
 * Simulates wave-in capture: each opened handle's Stream registers in the shared Streams list,
 * through which Advance, Stall, SideFallsSilent and Unplug reach every open stream under its
 * mutex. A started stream turns elapsed milliseconds into whole frames, fills them from the
 * device's generator or silence and hands them to the capture queue. Failures armed by Fail are
 * counted down in Refuse, and each session call either returns that code or defers to
 * WaveInSessions.
 */
#include "virtual_card/virtual_wavein.h"

#include <cstring>

#include "platform/capture_gap.h"

class VirtualWaveIn::Stream final : public CaptureStream {
 public:
  Stream(std::shared_ptr<Streams> streams, const WAVEFORMATEX& format, CaptureQueue& queue, SampleGenerator samples)
      : streams_(std::move(streams)),
        format_(format),
        queue_(queue),
        samples_(std::move(samples)),
        gap_(format.nSamplesPerSec, format.nBlockAlign) {
    // Registered under the mutex that ForEachStream holds while visiting.
    std::lock_guard lock(streams_->mutex);
    streams_->open.push_back(this);
  }
  ~Stream() override {
    std::lock_guard lock(streams_->mutex);
    // Leaves the list on destruction; streams_ is shared, so the list still exists when a handle
    // closes after the card.
    std::erase(streams_->open, this);
  }

  MMRESULT Start() override {
    if (unplugged_) return MMSYSERR_NODRIVER;
    started_ = true;
    return MMSYSERR_NOERROR;
  }
  void Stop() override {
    started_ = false;
    // Counters and offsets are kept, so a restart continues the same byte offsets.
    gap_.Interrupted(queue_);
  }

  void SideFallsSilent(CaptureSide side, int ms) {
    if (!started_) return;
    Advance(ms, ms);
    // The mix itself is delivered whole; the lost side is counted in bytes, e.g. 10 ms at 44100 Hz
    // with 4-byte blocks gives 1764 bytes.
    const uint64_t bytes = static_cast<uint64_t>(ms) * format_.nSamplesPerSec / 1000 * format_.nBlockAlign;
    queue_.CountLost(bytes, 0, side);
  }

  void Unplug() {
    unplugged_ = true;
    started_ = false;
    queue_.DeviceGone();
  }

  // Time passes; of the frames it brings, the first keptMs milliseconds' worth reach the queue.
  void Advance(int ms, int keptMs) {
    if (!started_) return;
    // Frames follow the running time exactly, so no fraction of a frame is lost between steps.
    elapsedMs_ += static_cast<uint64_t>(ms);
    // E.g. at 44100 Hz in 1 ms steps: 44 frames, then 88 - 44 = 44, and after 10 ms 441 in total,
    // not 440.
    const uint64_t frames = elapsedMs_ * format_.nSamplesPerSec / 1000 - framesCaptured_;
    framesCaptured_ += frames;
    // E.g. Stall(100, 30) at 8000 Hz: 800 frames captured, 240 kept.
    const uint64_t kept = keptMs >= ms ? frames : static_cast<uint64_t>(keptMs) * format_.nSamplesPerSec / 1000;
    std::vector<uint8_t> bytes(kept * format_.nBlockAlign);
    // 8-bit PCM is unsigned, centred on 0x80; wider samples are signed, centred on 0.
    const uint8_t silence = format_.wBitsPerSample == 8 ? 0x80 : 0x00;
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = samples_ ? samples_(offset_ + i) : silence;
    // With 2-byte blocks, those 800 frames move offset_ by 1600 bytes though only 480 were
    // delivered.
    offset_ += frames * format_.nBlockAlign;  // what was not kept leaves its gap in the stream
    framesDelivered_ += kept;
    queue_.Deliver(bytes.data(), bytes.size());
    // The tracker is given the frames delivered, not captured, against the running clock.
    gap_.Received(framesDelivered_, CaptureGap::Clock::time_point(std::chrono::milliseconds(elapsedMs_)), queue_);
  }

 private:
  const std::shared_ptr<Streams> streams_;
  const WAVEFORMATEX format_;
  CaptureQueue& queue_;
  const SampleGenerator samples_;
  CaptureGap gap_;
  bool started_ = false;
  bool unplugged_ = false;
  uint64_t elapsedMs_ = 0;
  uint64_t framesCaptured_ = 0;
  uint64_t framesDelivered_ = 0;
  uint64_t offset_ = 0;
};

UINT VirtualWaveIn::GetNumDevs() { return static_cast<UINT>(devices.size()); }

MMRESULT VirtualWaveIn::GetDevCaps(UINT deviceId, WAVEINCAPSA* caps, UINT size) {
  if (!caps || size < sizeof(WAVEINCAPSA)) return MMSYSERR_INVALPARAM;
  if (deviceId >= devices.size()) return MMSYSERR_BADDEVICEID;
  const Device& device = devices[deviceId];
  if (device.gone) return MMSYSERR_NODRIVER;
  if (device.capsFail) return MMSYSERR_ERROR;
  std::memset(caps, 0, sizeof *caps);
  std::strncpy(caps->szPname, device.name.c_str(), sizeof caps->szPname - 1);
  caps->dwFormats = device.formats;
  caps->wChannels = 2;
  return MMSYSERR_NOERROR;
}

MMRESULT VirtualWaveIn::GetDevInfo(UINT deviceId, WAVEINDEVINFO* info) {
  // devices is read only after the base call succeeds; an empty wholeName or zero place leaves the
  // base's answer.
  if (const MMRESULT result = WaveInDriver::GetDevInfo(deviceId, info); result != MMSYSERR_NOERROR) return result;
  const Device& device = devices[deviceId];
  if (!device.wholeName.empty()) info->name = device.wholeName;
  if (device.place) info->place = device.place;
  return MMSYSERR_NOERROR;
}

void VirtualWaveIn::Fail(Call call, MMRESULT code, int after) {
  if (code == MMSYSERR_NOERROR)
    failures_.erase(call);
  else
    failures_[call] = {code, after};
}

MMRESULT VirtualWaveIn::Refuse(Call call) {
  const auto found = failures_.find(call);
  if (found == failures_.end()) return MMSYSERR_NOERROR;
  // E.g. Fail(Start, MMSYSERR_ERROR, 2): two Start calls succeed, then every later one fails until
  // cleared.
  if (found->second.successesLeft > 0) {
    --found->second.successesLeft;
    return MMSYSERR_NOERROR;
  }
  return found->second.code;
}

MMRESULT VirtualWaveIn::RefuseOr(Call call, const std::function<MMRESULT()>& carryOut) {
  const MMRESULT refused = Refuse(call);
  // A refused call never reaches WaveInSessions, so the session state is left as it was.
  return refused ? refused : carryOut();
}

void VirtualWaveIn::ForEachStream(const std::function<void(Stream&)>& visit) {
  std::lock_guard lock(streams_->mutex);
  // The visitor runs with the mutex held, so it must not make or destroy a stream.
  for (Stream* stream : streams_->open) visit(*stream);
}

void VirtualWaveIn::Advance(int ms) {
  ForEachStream([ms](Stream& stream) { stream.Advance(ms, ms); });
}

void VirtualWaveIn::Stall(int ms, int keptMs) {
  ForEachStream([=](Stream& stream) { stream.Advance(ms, keptMs); });
}

void VirtualWaveIn::SideFallsSilent(CaptureSide side, int ms) {
  ForEachStream([=](Stream& stream) { stream.SideFallsSilent(side, ms); });
}

void VirtualWaveIn::Unplug() {
  ForEachStream([](Stream& stream) { stream.Unplug(); });
}

MMRESULT VirtualWaveIn::OpenStream(UINT device, const WAVEFORMATEX& format, CaptureQueue& queue,
                                   std::unique_ptr<CaptureStream>& stream) {
  if (devices[device].gone) return MMSYSERR_NODRIVER;
  // The generator is copied into the stream, so changing the device's samples affects only later
  // opens.
  stream = std::make_unique<Stream>(streams_, format, queue, devices[device].samples);
  return MMSYSERR_NOERROR;
}

MMRESULT VirtualWaveIn::Open(HWAVEIN* handle, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                             DWORD_PTR instance, DWORD flags) {
  if (handle && format) {
    // Calls with a null handle or format skip the failure check and don't use up its countdown.
    if (const MMRESULT refused = Refuse(Call::Open)) {
      *handle = nullptr;
      return refused;
    }
  }
  return WaveInSessions::Open(handle, deviceId, format, callback, instance, flags);
}

MMRESULT VirtualWaveIn::PrepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size) {
  return RefuseOr(Call::Prepare, [&] { return WaveInSessions::PrepareHeader(handle, header, size); });
}
MMRESULT VirtualWaveIn::UnprepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size) {
  return RefuseOr(Call::Unprepare, [&] { return WaveInSessions::UnprepareHeader(handle, header, size); });
}
MMRESULT VirtualWaveIn::AddBuffer(HWAVEIN handle, WAVEHDR* header, UINT size) {
  return RefuseOr(Call::Add, [&] { return WaveInSessions::AddBuffer(handle, header, size); });
}
MMRESULT VirtualWaveIn::Start(HWAVEIN handle) {
  return RefuseOr(Call::Start, [&] { return WaveInSessions::Start(handle); });
}
MMRESULT VirtualWaveIn::Stop(HWAVEIN handle) {
  return RefuseOr(Call::Stop, [&] { return WaveInSessions::Stop(handle); });
}
MMRESULT VirtualWaveIn::Reset(HWAVEIN handle) {
  return RefuseOr(Call::Reset, [&] { return WaveInSessions::Reset(handle); });
}
MMRESULT VirtualWaveIn::Close(HWAVEIN handle) {
  return RefuseOr(Call::Close, [&] { return WaveInSessions::Close(handle); });
}

MMRESULT VirtualWaveIn::GetPosition(HWAVEIN handle, MMTIME* time, UINT size) {
  return RefuseOr(Call::Position, [&] {
    // Overrides the requested unit before the base fills the time.
    if (time && positionType) time->wType = positionType;
    return WaveInSessions::GetPosition(handle, time, size);
  });
}
