#pragma once
#include <string>

#include "virtual_card/virtual_mci.h"
#include "virtual_card/virtual_mixer.h"
#include "virtual_card/virtual_wavein.h"

// A scriptable sound card for tests. While it lives, its drivers are the installed ones.
class VirtualSoundCard {
 public:
  VirtualSoundCard();
  ~VirtualSoundCard();
  VirtualSoundCard(const VirtualSoundCard&) = delete;
  VirtualSoundCard& operator=(const VirtualSoundCard&) = delete;

  // One device: a wave-in device with this capability mask and a mixer of the same index, whose
  // wave-in line has one input, "Line In".
  void AddDevice(const std::string& name, DWORD formats);
  // The device is unplugged (or plugged in again, under its old index), and the windows
  // registered for device notifications hear of it, as from the product's drivers.
  void SetGone(UINT device, bool gone);

  // The card's clock: capture and playback move on by ms milliseconds.
  void Advance(int ms);

  VirtualWaveIn waveIn;
  VirtualMixer mixer;
  VirtualMci mci;
};
