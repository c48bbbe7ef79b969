#include "sound/sound_wavein.h"

#include <cstring>

#include "sound/alsa_capture_stream.h"
#include "sound/pulse_capture_stream.h"

SoundWaveIn::SoundWaveIn(const CaptureDevices& devices) : devices_(devices) {}

SoundWaveIn::~SoundWaveIn() = default;

UINT SoundWaveIn::GetNumDevs() { return devices_.Count(); }

MMRESULT SoundWaveIn::GetDevCaps(UINT deviceId, WAVEINCAPSA* caps, UINT size) {
  if (!caps || size < sizeof(WAVEINCAPSA)) return MMSYSERR_INVALPARAM;
  CaptureDevice device;
  if (const MMRESULT found = devices_.Find(deviceId, device); found != MMSYSERR_NOERROR) return found;
  std::memset(caps, 0, sizeof *caps);
  std::strncpy(caps->szPname, device.name.c_str(), sizeof caps->szPname - 1);
  caps->dwFormats = device.formats;
  caps->wChannels = 2;
  return MMSYSERR_NOERROR;
}

MMRESULT SoundWaveIn::OpenStream(UINT deviceId, const WAVEFORMATEX& format, CaptureQueue& queue,
                                 std::unique_ptr<CaptureStream>& stream) {
  CaptureDevice device;
  if (const MMRESULT found = devices_.Find(deviceId, device); found != MMSYSERR_NOERROR) return found;
  if (device.pcm.empty()) return PulseCaptureStream::Open(device.source, format, queue, stream);
  return AlsaCaptureStream::Open(device.pcm, format, queue, stream);
}
