/*
 * Answers wave-in queries from the device list read at start-up, and opens each capture through
 * AlsaCaptureStream on the device's PCM name.
 */
#include "platform/alsa/alsa_wavein.h"

#include <cstring>

#include "platform/alsa/alsa_capture_stream.h"

AlsaWaveIn::AlsaWaveIn(std::vector<AlsaCaptureDevice> devices) : devices_(std::move(devices)) {}

AlsaWaveIn::~AlsaWaveIn() = default;

UINT AlsaWaveIn::GetNumDevs() { return static_cast<UINT>(devices_.size()); }

MMRESULT AlsaWaveIn::GetDevCaps(UINT deviceId, WAVEINCAPSA* caps, UINT size) {
  if (!caps || size < sizeof(WAVEINCAPSA)) return MMSYSERR_INVALPARAM;
  if (deviceId >= devices_.size()) return MMSYSERR_BADDEVICEID;
  const AlsaCaptureDevice& device = devices_[deviceId];
  std::memset(caps, 0, sizeof *caps);
  // The memset leaves the last byte zero and strncpy stops before it, so a long name is cut and
  // still ends in a null.
  std::strncpy(caps->szPname, device.name.c_str(), sizeof caps->szPname - 1);
  caps->dwFormats = device.formats;
  // Two channels are reported for every device, whatever its hardware.
  caps->wChannels = 2;
  return MMSYSERR_NOERROR;
}

MMRESULT AlsaWaveIn::OpenStream(UINT device, const WAVEFORMATEX& format, CaptureQueue& queue,
                                std::unique_ptr<CaptureStream>& stream) {
  // AlsaCaptureStream::Open opens, configures and starts the reading thread, and sets stream only
  // when it succeeds.
  return AlsaCaptureStream::Open(devices_[device].pcm, format, queue, stream);
}
