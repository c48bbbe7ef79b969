#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/wavein_sessions.h"

// Wave-in on the virtual sound card: a test chooses the devices, the bytes each device captures,
// when time passes, and which calls fail.
class VirtualWaveIn final : public WaveInSessions {
 public:
  // The byte a device captures at this offset of its stream (offsets run on across pauses and
  // restart at 0 for every open). None: silence of the opened format.
  using SampleGenerator = std::function<uint8_t(uint64_t offset)>;

  struct Device {
    std::string name;
    DWORD formats = 0;
    bool capsFail = false;  // waveInGetDevCapsA answers MMSYSERR_ERROR for this device
    SampleGenerator samples;
    bool gone = false;      // unplugged: its capabilities cannot be read, nor can it be opened
    std::string wholeName;  // what waveInGetDevInfo tells, when not the name
    UINT place = 0;         // where waveInGetDevInfo places it, when not at its index
  };
  std::vector<Device> devices;

  enum class Call { Open, Prepare, Unprepare, Add, Start, Stop, Reset, Close, Position };
  // After `after` more successes, every call of this kind fails with code; NOERROR clears it.
  void Fail(Call call, MMRESULT code, int after = 0);
  // 0: the position is given in the unit asked for; else always in this unit (TIME_MS, ...).
  UINT positionType = 0;

  // Time passes for every started device: each captures the frames of ms milliseconds, which fill
  // its queued buffers.
  void Advance(int ms);
  // The whole program stands still for ms milliseconds, its capture thread too, and every started
  // device's sound server keeps only the first keptMs of what it captures meanwhile: that much
  // arrives at once when the program goes on, and the rest is lost without an error.
  void Stall(int ms, int keptMs);
  // Each started device is a mix of two inputs, and one side of it falls silent for ms
  // milliseconds (its server kept nothing of them) while the mix goes on whole.
  void SideFallsSilent(CaptureSide side, int ms);
  // Every open device is unplugged: it captures nothing more and cannot be started again.
  void Unplug();

  UINT GetNumDevs() override;
  MMRESULT GetDevCaps(UINT deviceId, WAVEINCAPSA* caps, UINT size) override;
  MMRESULT GetDevInfo(UINT deviceId, WAVEINDEVINFO* info) override;
  // Each call is refused first when a failure is set for it, else carried out as the product's.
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

 protected:
  MMRESULT OpenStream(UINT device, const WAVEFORMATEX& format, CaptureQueue& queue,
                      std::unique_ptr<CaptureStream>& stream) override;

 private:
  class Stream;
  struct Failure {
    MMRESULT code;
    int successesLeft;
  };

  // The code this call fails with now (counting down the successes before a failure), or NOERROR.
  MMRESULT Refuse(Call call);
  MMRESULT RefuseOr(Call call, const std::function<MMRESULT()>& carryOut);
  // Visits the stream of every open handle, in the order they were opened.
  void ForEachStream(const std::function<void(Stream&)>& visit);

  // Each stream is in it from its making to its handle's close; shared, since the handles still
  // open close after the card's own members are gone.
  struct Streams {
    std::mutex mutex;
    std::vector<Stream*> open;
  };

  std::map<Call, Failure> failures_;
  const std::shared_ptr<Streams> streams_ = std::make_shared<Streams>();
};
