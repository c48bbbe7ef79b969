#pragma once
// The capture devices that ALSA offers while no sound server answers, as one list: the system's
// default capture device first when it can be opened, then each sound card that has a capture
// device, each with the formats its hardware parameters accept.
#include <string>
#include <vector>

#include "sound/capture_devices.h"

std::vector<ListedDevice> DetectCaptureDevices();

// A device that records the ALSA PCM pcm in formats, whose mixer is the ALSA control control.
CaptureDevice AlsaCaptureDevice(const std::string& name, const std::string& pcm, const std::string& control = "",
                                DWORD formats = 0);
