/*
 * Installs the three virtual drivers for the card's lifetime and keeps wave-in device k and mixer
 * k as one device, added and unplugged together.
 */
#include "virtual_card/virtual_sound_card.h"

#include "platform/device_change.h"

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
  VirtualWaveIn::Device device;
  device.name = name;
  device.formats = formats;
  waveIn.devices.push_back(device);
  VirtualMixer::Device mixerDevice;
  mixerDevice.name = name;
  mixerDevice.model = VirtualMixer::WaveInMixer({{"Line In"}});
  mixer.devices.push_back(mixerDevice);
}

void VirtualSoundCard::SetGone(UINT device, bool gone) {
  waveIn.devices.at(device).gone = gone;
  mixer.devices.at(device).gone = gone;
  // Posted after both flags change, so a window reacting to it finds wave-in and mixer agreeing.
  PostDeviceChange();
}

void VirtualSoundCard::Advance(int ms) {
  waveIn.Advance(ms);
  mci.Advance(ms);
}
