/*
 * Installs its wave-in and mixer drivers for its lifetime and removes both when destroyed;
 * AddDevice keeps device and mixer indexes matched.
 */
#include "platform/virtual/virtual_sound_card.h"

VirtualSoundCard::VirtualSoundCard() {
  InstallWaveInDriver(&waveIn);
  InstallMixerDriver(&mixer);
}

VirtualSoundCard::~VirtualSoundCard() {
  InstallWaveInDriver(nullptr);
  InstallMixerDriver(nullptr);
}

void VirtualSoundCard::AddDevice(const std::string& name, DWORD formats) {
  waveIn.devices.push_back({name, formats, false});
  mixer.devices.push_back({name, false});
}
