/*
 * Builds the list of capture devices from ALSA. The "default" PCM comes first and is listed only
 * when it opens; then comes each sound card that reports a capture device, under the card's name
 * and keyed "alsa:" plus its hw PCM. Each entry's formats come from opening the PCM non-blocking
 * and testing every catalogue format against the PCM's full hardware-parameter space.
 */
#include "sound/alsa_devices.h"

#include <alsa/asoundlib.h>

#include "core/format_catalogue.h"

namespace {

// Which catalogue formats the PCM's hardware parameters accept, each tested as a whole
// (access, sample format, channels and exact rate together).
DWORD ProbeFormats(snd_pcm_t* pcm) {
  snd_pcm_hw_params_t* all;
  snd_pcm_hw_params_t* trial;
  snd_pcm_hw_params_alloca(&all);
  snd_pcm_hw_params_alloca(&trial);
  if (snd_pcm_hw_params_any(pcm, all) < 0) return 0;
  DWORD formats = 0;
  for (int i = 0; i < kFormatCount; ++i) {
    const FormatEntry& entry = FormatAt(i);
    // Each trial starts again from the full space: setting a field narrows the copy, so working on
    // all itself would let one format's settings rule out the next.
    snd_pcm_hw_params_copy(trial, all);
    const snd_pcm_format_t sampleFormat = entry.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    if (snd_pcm_hw_params_set_access(pcm, trial, SND_PCM_ACCESS_RW_INTERLEAVED) == 0 &&
        snd_pcm_hw_params_set_format(pcm, trial, sampleFormat) == 0 &&
        snd_pcm_hw_params_set_channels(pcm, trial, static_cast<unsigned>(entry.channels)) == 0 &&
        snd_pcm_hw_params_test_rate(pcm, trial, static_cast<unsigned>(entry.sampleRate), 0) == 0)
      formats |= entry.flag;
  }
  return formats;
}

bool ProbeDevice(CaptureDevice& device) {
  snd_pcm_t* pcm = nullptr;
  // Opening non-blocking makes a device held elsewhere fail at once; on failure device.formats is
  // left untouched.
  if (snd_pcm_open(&pcm, device.pcm.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) return false;
  device.formats = ProbeFormats(pcm);
  snd_pcm_close(pcm);
  return true;
}

int FirstCaptureDevice(snd_ctl_t* control) {
  int device = -1;
  // The scan starts from -1 and ends when -1 comes back. The first device whose capture stream
  // answers the info query is taken: a card with playback-only device 0 and capture device 1 gives
  // 1.
  while (snd_ctl_pcm_next_device(control, &device) == 0 && device >= 0) {
    snd_pcm_info_t* info;
    snd_pcm_info_alloca(&info);
    snd_pcm_info_set_device(info, static_cast<unsigned>(device));
    snd_pcm_info_set_subdevice(info, 0);
    snd_pcm_info_set_stream(info, SND_PCM_STREAM_CAPTURE);
    if (snd_ctl_pcm_info(control, info) == 0) return device;
  }
  return -1;
}

}  // namespace

std::vector<ListedDevice> DetectCaptureDevices() {
  std::vector<ListedDevice> devices;

  CaptureDevice preferred = AlsaCaptureDevice("Default capture device", "default", "default");
  if (ProbeDevice(preferred)) devices.push_back({"default", preferred});

  int card = -1;
  while (snd_card_next(&card) == 0 && card >= 0) {
    const std::string control = "hw:" + std::to_string(card);
    snd_ctl_t* ctl = nullptr;
    if (snd_ctl_open(&ctl, control.c_str(), 0) < 0) continue;
    const int device = FirstCaptureDevice(ctl);
    snd_ctl_close(ctl);
    if (device < 0) continue;
    char* cardName = nullptr;
    std::string name = control;
    // The name falls back to "hw:N"; the name string from snd_card_get_name is freed here with
    // free.
    if (snd_card_get_name(card, &cardName) == 0 && cardName) {
      name = cardName;
      free(cardName);
    }
    // Card 1 with capture device 0 gives PCM "hw:1,0" and mixer control "hw:1".
    CaptureDevice entry = AlsaCaptureDevice(name, control + "," + std::to_string(device), control);
    ProbeDevice(entry);  // a card busy elsewhere is still listed, with no formats known
    devices.push_back({"alsa:" + entry.pcm, entry});
  }
  return devices;
}

CaptureDevice AlsaCaptureDevice(const std::string& name, const std::string& pcm, const std::string& control,
                                DWORD formats) {
  CaptureDevice device;
  device.name = name;
  device.pcm = pcm;
  device.control = control;
  device.formats = formats;
  return device;
}
