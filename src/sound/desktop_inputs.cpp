#include "sound/desktop_inputs.h"

#include <alsa/asoundlib.h>

#include "platform/device_change.h"
#include "sound/alsa_devices.h"

DesktopInputs::DesktopInputs(CaptureDevices& devices)
    : devices_(devices), watch_([this](const std::optional<ServerState>& state) { Told(state); }) {}

void DesktopInputs::Told(const std::optional<ServerState>& state) {
  // ALSA makes its default device the sound server's only if a server runs when it reads its
  // configuration: once one came or went, it reads it afresh.
  if (serverAnswers_ != state.has_value()) snd_config_update_free_global();
  serverAnswers_ = state.has_value();
  if (devices_.Update(state ? ListServerInputs(*state) : DetectCaptureDevices())) PostDeviceChange();
}
