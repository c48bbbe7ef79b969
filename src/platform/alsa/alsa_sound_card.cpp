#include "platform/alsa/alsa_sound_card.h"

#include <alsa/asoundlib.h>

#include "platform/alsa/alsa_devices.h"
#include "platform/alsa/alsa_mci.h"
#include "platform/alsa/alsa_mixer.h"
#include "platform/alsa/alsa_wavein.h"

namespace {
// ALSA prints its own complaints to stderr (a missing server, a busy card); the recorder reports
// failures through its own messages instead.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void InstallAlsaSoundCard() {
  snd_lib_error_set_handler(QuietAlsaErrors);
  const std::vector<AlsaCaptureDevice> devices = DetectCaptureDevices();
  static AlsaWaveIn waveIn(devices);
  static AlsaMixer mixer(devices);
  static AlsaMci mci;
  InstallWaveInDriver(&waveIn);
  InstallMciDriver(&mci);
  InstallMixerDriver(&mixer);
}
