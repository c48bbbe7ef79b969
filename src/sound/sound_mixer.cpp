/*
 * Routes each mixer call by the device's list entry. A device with input kNone goes to the ALSA
 * simple-mixer functions with its control; any other goes to the server mixer. Every call looks
 * the id up again, so a device gone since returns Find's error.
 */
#include "sound/sound_mixer.h"

#include <cstring>

#include "sound/alsa_mixer.h"

SoundMixer::SoundMixer(const CaptureDevices& devices, PulseServerWatch* server) : devices_(devices) {
  // Without a watch, server_ stays empty and the server's devices answer MMSYSERR_NODRIVER.
  if (server) server_.emplace(*server);
}

UINT SoundMixer::GetNumDevs() { return devices_.Count(); }

MMRESULT SoundMixer::GetDevCaps(UINT mixerId, MIXERCAPSA* caps, UINT size) {
  if (!caps || size < sizeof(MIXERCAPSA)) return MMSYSERR_INVALPARAM;
  CaptureDevice device;
  if (const MMRESULT found = devices_.Find(mixerId, device); found != MMSYSERR_NOERROR) return found;
  // Zeroing first lets strncpy, given one byte less than the field, always leave a terminating
  // null, even for a truncated name.
  std::memset(caps, 0, sizeof *caps);
  std::strncpy(caps->szPname, device.name.c_str(), sizeof caps->szPname - 1);
  caps->cDestinations = 1;
  return MMSYSERR_NOERROR;
}

MMRESULT SoundMixer::Describe(UINT mixerId, MixerModel& model) {
  CaptureDevice device;
  if (const MMRESULT found = devices_.Find(mixerId, device); found != MMSYSERR_NOERROR) return found;
  if (device.input == ServerInput::kNone) return DescribeAlsaMixer(device.control, model);
  return server_ ? server_->Describe(device, model) : MMSYSERR_NODRIVER;
}

MMRESULT SoundMixer::Apply(UINT mixerId, DWORD controlId, const std::vector<LONG>& values) {
  CaptureDevice device;
  if (const MMRESULT found = devices_.Find(mixerId, device); found != MMSYSERR_NOERROR) return found;
  if (device.input == ServerInput::kNone) return ApplyAlsaMixer(device.control, controlId, values);
  return server_ ? server_->Apply(device, controlId, values) : MMSYSERR_NODRIVER;
}

void SoundMixer::ValuesRead(UINT mixerId, DWORD controlId, const std::vector<LONG>& values) {
  CaptureDevice device;
  // Nothing is returned, so a failed lookup, an ALSA device or a missing watch is passed over
  // silently.
  if (devices_.Find(mixerId, device) == MMSYSERR_NOERROR && device.input != ServerInput::kNone && server_)
    server_->ValuesRead(device, controlId, values);
}
