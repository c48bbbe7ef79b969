#pragma once
#include <string>

#include "platform/virtual/virtual_mixer.h"
#include "platform/virtual/virtual_wavein.h"

// A scriptable sound card for tests. While it lives, its drivers are the installed ones.
class VirtualSoundCard {
 public:
  VirtualSoundCard();
  ~VirtualSoundCard();
  VirtualSoundCard(const VirtualSoundCard&) = delete;
  VirtualSoundCard& operator=(const VirtualSoundCard&) = delete;

  // One device: a wave-in device with this capability mask and a mixer of the same index.
  void AddDevice(const std::string& name, DWORD formats);

  VirtualWaveIn waveIn;
  VirtualMixer mixer;
};
