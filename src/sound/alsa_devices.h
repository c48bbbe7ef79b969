#pragma once
// The capture devices that ALSA offers while no sound server answers, as one list: the system's
// default capture device first when it can be opened, then each sound card that has a capture
// device, each with the formats its hardware parameters accept.
#include <vector>

#include "sound/capture_devices.h"

std::vector<ListedDevice> DetectCaptureDevices();
