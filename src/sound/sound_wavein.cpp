/*
 * Answers wave-in queries from the shared device list and opens the kind of capture stream the
 * device needs. That is an ALSA PCM, a mix of the server's default input and output, or a single
 * server device. The device is found by id on each call, so an id whose device has gone yields
 * Find's error.
 */
#include "sound/sound_wavein.h"

#include <cstring>

#include "sound/alsa_capture_stream.h"
#include "sound/mixed_capture_stream.h"
#include "sound/pulse_capture_stream.h"

SoundWaveIn::SoundWaveIn(const CaptureDevices& devices, PulseServerWatch* server)
    : devices_(devices), server_(server) {}

SoundWaveIn::~SoundWaveIn() = default;

UINT SoundWaveIn::GetNumDevs() { return devices_.Count(); }

MMRESULT SoundWaveIn::GetDevCaps(UINT deviceId, WAVEINCAPSA* caps, UINT size) {
  if (!caps || size < sizeof(WAVEINCAPSA)) return MMSYSERR_INVALPARAM;
  CaptureDevice device;
  if (const MMRESULT found = devices_.Find(deviceId, device); found != MMSYSERR_NOERROR) return found;
  std::memset(caps, 0, sizeof *caps);
  std::strncpy(caps->szPname, device.name.c_str(), sizeof caps->szPname - 1);
  // The formats come from the list entry, while two channels are reported for every device alike.
  caps->dwFormats = device.formats;
  caps->wChannels = 2;
  return MMSYSERR_NOERROR;
}

MMRESULT SoundWaveIn::GetDevInfo(UINT deviceId, WAVEINDEVINFO* info) {
  if (!info) return MMSYSERR_INVALPARAM;
  CaptureDevice device;
  UINT place = 0;
  if (const MMRESULT found = devices_.Find(deviceId, device); found != MMSYSERR_NOERROR) return found;
  // Both lookups must succeed before info is written, so on failure it keeps what the caller put
  // there.
  if (const MMRESULT found = devices_.ListedAt(deviceId, place); found != MMSYSERR_NOERROR) return found;
  info->name = device.wholeName;
  info->place = place;
  return MMSYSERR_NOERROR;
}

MMRESULT SoundWaveIn::OpenStream(UINT deviceId, const WAVEFORMATEX& format, CaptureQueue& queue,
                                 std::unique_ptr<CaptureStream>& stream) {
  CaptureDevice device;
  if (const MMRESULT found = devices_.Find(deviceId, device); found != MMSYSERR_NOERROR) return found;
  if (device.input == ServerInput::kNone) return AlsaCaptureStream::Open(device.pcm, format, queue, stream);
  if (!server_) return MMSYSERR_NODRIVER;
  // The mixed stream is given only the server watch, not the device entry.
  if (device.input == ServerInput::kDefaultInputAndOutput)
    return MixedCaptureStream::Open(*server_, format, queue, stream);
  return PulseCaptureStream::Open(*server_, device, format, queue, stream);
}
