/*
 * Collects the name of each mixer device GetMixerDevices reports, in its order.
 */
#include "support/mixer_device_names.h"

#include "engine/mixer_access.h"

std::vector<std::string> GetMixerDeviceNames() {
  std::vector<std::string> names;
  for (const MixerDevice& device : GetMixerDevices()) names.push_back(device.name);
  return names;
}
