#pragma once
#include "platform/mci_devices.h"

// Media control on ALSA: every opened file plays through AlsaPlayback.
class AlsaMci final : public MciDevices {
 protected:
  MCIERROR OpenMedia(const std::string& path, std::unique_ptr<MciMedia>& media) override;
};
