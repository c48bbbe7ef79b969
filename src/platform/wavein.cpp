/*
 * Routes each wave-in function to the one installed driver, answering with a fixed fallback when
 * none is installed: 0 devices from waveInGetNumDevs and MMSYSERR_NODRIVER from every other call.
 * GetCaptureLoss and SetCaptureUnhurried pass through the same way. WaveInDriver::GetDevInfo is
 * the default for drivers that know nothing beyond capabilities, built on their own GetDevCaps.
 */
#include "platform/wavein.h"

#include "platform/installed_driver.h"

namespace {
InstalledDriver<WaveInDriver> installed;
}

void InstallWaveInDriver(WaveInDriver* driver) { installed.Install(driver); }

// The first argument of each Call is the answer when no driver is installed.
UINT waveInGetNumDevs() { return installed.Call(0, &WaveInDriver::GetNumDevs); }
MMRESULT waveInGetDevCapsA(UINT deviceId, WAVEINCAPSA* caps, UINT size) {
  return installed.Call(MMSYSERR_NODRIVER, &WaveInDriver::GetDevCaps, deviceId, caps, size);
}
MMRESULT waveInGetDevInfo(UINT deviceId, WAVEINDEVINFO* info) {
  return installed.Call(MMSYSERR_NODRIVER, &WaveInDriver::GetDevInfo, deviceId, info);
}
MMRESULT waveInOpen(HWAVEIN* handle, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                    DWORD_PTR instance, DWORD flags) {
  return installed.Call(MMSYSERR_NODRIVER, &WaveInDriver::Open, handle, deviceId, format, callback, instance, flags);
}
MMRESULT waveInPrepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size) {
  return installed.Call(MMSYSERR_NODRIVER, &WaveInDriver::PrepareHeader, handle, header, size);
}
MMRESULT waveInUnprepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size) {
  return installed.Call(MMSYSERR_NODRIVER, &WaveInDriver::UnprepareHeader, handle, header, size);
}
MMRESULT waveInAddBuffer(HWAVEIN handle, WAVEHDR* header, UINT size) {
  return installed.Call(MMSYSERR_NODRIVER, &WaveInDriver::AddBuffer, handle, header, size);
}
MMRESULT waveInStart(HWAVEIN handle) { return installed.Call(MMSYSERR_NODRIVER, &WaveInDriver::Start, handle); }
MMRESULT waveInStop(HWAVEIN handle) { return installed.Call(MMSYSERR_NODRIVER, &WaveInDriver::Stop, handle); }
MMRESULT waveInReset(HWAVEIN handle) { return installed.Call(MMSYSERR_NODRIVER, &WaveInDriver::Reset, handle); }
MMRESULT waveInClose(HWAVEIN handle) { return installed.Call(MMSYSERR_NODRIVER, &WaveInDriver::Close, handle); }
MMRESULT waveInGetPosition(HWAVEIN handle, MMTIME* time, UINT size) {
  return installed.Call(MMSYSERR_NODRIVER, &WaveInDriver::GetPosition, handle, time, size);
}
MMRESULT waveInGetErrorTextA(MMRESULT error, char* text, UINT size) {
  return installed.Call(MMSYSERR_NODRIVER, &WaveInDriver::GetErrorText, error, text, size);
}
MMRESULT GetCaptureLoss(HWAVEIN handle, CaptureLoss* loss) {
  return installed.Call(MMSYSERR_NODRIVER, &WaveInDriver::GetLoss, handle, loss);
}

MMRESULT SetCaptureUnhurried(HWAVEIN handle, bool unhurried) {
  return installed.Call(MMSYSERR_NODRIVER, &WaveInDriver::SetUnhurried, handle, unhurried);
}

// Builds the extended record from the capabilities record alone: the name as szPname holds it, and
// a place equal to the id.
MMRESULT WaveInDriver::GetDevInfo(UINT deviceId, WAVEINDEVINFO* info) {
  if (!info) return MMSYSERR_INVALPARAM;
  WAVEINCAPSA caps{};
  // A failing GetDevCaps passes its code through unchanged, for example MMSYSERR_BADDEVICEID for
  // an id past the last device, and info is left untouched.
  if (const MMRESULT result = GetDevCaps(deviceId, &caps, sizeof caps); result != MMSYSERR_NOERROR) return result;
  // Copies up to the first zero byte, which the zero-initialised caps and a driver's GetDevCaps
  // place within the array.
  info->name = caps.szPname;
  info->place = deviceId;
  return MMSYSERR_NOERROR;
}
