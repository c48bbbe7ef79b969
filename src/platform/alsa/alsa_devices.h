#pragma once
// The capture devices that ALSA offers, as one list: the system's default capture device first
// when it can be opened, then each sound card that has a capture device. The list is read once,
// at start-up, so device indices stay stable for the life of the process.
#include <string>
#include <vector>

#include "platform/mm_types.h"

struct AlsaCaptureDevice {
  std::string name;     // shown to the user, at most 31 characters
  std::string pcm;      // ALSA PCM name used for capture
  std::string control;  // ALSA control (mixer) name of the same card
  DWORD formats = 0;    // the catalogue format bits the device's hardware parameters accept
};

std::vector<AlsaCaptureDevice> DetectCaptureDevices();
