#include "platform/wavein.h"

#include <atomic>

namespace {
std::atomic<WaveInDriver*> installed{nullptr};
}

void InstallWaveInDriver(WaveInDriver* driver) { installed = driver; }

UINT waveInGetNumDevs() {
  WaveInDriver* driver = installed;
  return driver ? driver->GetNumDevs() : 0;
}

#define ORVELLIS_FORWARD(call)             \
  WaveInDriver* driver = installed;        \
  if (!driver) return MMSYSERR_NODRIVER;   \
  return driver->call

MMRESULT waveInGetDevCapsA(UINT deviceId, WAVEINCAPSA* caps, UINT size) {
  ORVELLIS_FORWARD(GetDevCaps(deviceId, caps, size));
}
MMRESULT waveInOpen(HWAVEIN* handle, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                    DWORD_PTR instance, DWORD flags) {
  ORVELLIS_FORWARD(Open(handle, deviceId, format, callback, instance, flags));
}
MMRESULT waveInPrepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size) {
  ORVELLIS_FORWARD(PrepareHeader(handle, header, size));
}
MMRESULT waveInUnprepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size) {
  ORVELLIS_FORWARD(UnprepareHeader(handle, header, size));
}
MMRESULT waveInAddBuffer(HWAVEIN handle, WAVEHDR* header, UINT size) {
  ORVELLIS_FORWARD(AddBuffer(handle, header, size));
}
MMRESULT waveInStart(HWAVEIN handle) { ORVELLIS_FORWARD(Start(handle)); }
MMRESULT waveInStop(HWAVEIN handle) { ORVELLIS_FORWARD(Stop(handle)); }
MMRESULT waveInReset(HWAVEIN handle) { ORVELLIS_FORWARD(Reset(handle)); }
MMRESULT waveInClose(HWAVEIN handle) { ORVELLIS_FORWARD(Close(handle)); }
MMRESULT waveInGetPosition(HWAVEIN handle, MMTIME* time, UINT size) {
  ORVELLIS_FORWARD(GetPosition(handle, time, size));
}
MMRESULT waveInGetErrorTextA(MMRESULT error, char* text, UINT size) {
  ORVELLIS_FORWARD(GetErrorText(error, text, size));
}
MMRESULT GetCaptureLoss(HWAVEIN handle, CaptureLoss* loss) { ORVELLIS_FORWARD(GetLoss(handle, loss)); }
#undef ORVELLIS_FORWARD
