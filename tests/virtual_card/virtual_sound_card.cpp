#include "virtual_card/virtual_sound_card.h"

VirtualSoundCard::VirtualSoundCard() {
  InstallWaveInDriver(&waveIn);
  InstallMixerDriver(&mixer);
  InstallMciDriver(&mci);
}

VirtualSoundCard::~VirtualSoundCard() {
  InstallWaveInDriver(nullptr);
  InstallMixerDriver(nullptr);
  InstallMciDriver(nullptr);
}

void VirtualSoundCard::AddDevice(const std::string& name, DWORD formats) {
  waveIn.devices.push_back({name, formats, false, nullptr});
  mixer.devices.push_back({name, false, VirtualMixer::WaveInMixer({{"Line In"}}), {}, {}});
}

void VirtualSoundCard::Advance(int ms) {
  waveIn.Advance(ms);
  mci.Advance(ms);
}
