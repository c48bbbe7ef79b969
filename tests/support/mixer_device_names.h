#pragma once
#include <string>
#include <vector>

// The names of GetMixerDevices, in its order.
std::vector<std::string> GetMixerDeviceNames();
