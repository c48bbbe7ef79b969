#include "sound/sound_card.h"

#include <alsa/asoundlib.h>

#include "sound/alsa_mci.h"
#include "sound/desktop_inputs.h"
#include "sound/sndfile_wave_check.h"
#include "sound/sound_mixer.h"
#include "sound/sound_wavein.h"

namespace {
// A server answers in a few milliseconds; one that has not answered by then is taken to be busy
// or hung, and the window comes up without waiting for it.
constexpr auto kServerPatience = std::chrono::milliseconds(500);

// ALSA prints its own complaints to stderr (a missing server, a busy card); the recorder reports
// failures through its own messages instead.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void InstallSoundCard() {
  snd_lib_error_set_handler(QuietAlsaErrors);
  static CaptureDevices devices;
  static DesktopInputs inputs(devices);
  inputs.WaitForFirstList(kServerPatience);
  static SoundWaveIn waveIn(devices, &inputs.Server());
  static SoundMixer mixer(devices, &inputs.Server());
  static AlsaMci mci;
  static SndfileWaveCheck waveFileCheck;
  InstallWaveInDriver(&waveIn);
  InstallMciDriver(&mci);
  InstallMixerDriver(&mixer);
  InstallWaveFileCheckDriver(&waveFileCheck);
}
