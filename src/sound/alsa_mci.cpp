/*
 * Opens each media file by handing it to AlsaPlayback.
 */
#include "sound/alsa_mci.h"

#include "sound/alsa_playback.h"

MCIERROR AlsaMci::OpenMedia(const std::string& path, std::unique_ptr<MciMedia>& media) {
  return AlsaPlayback::Open(path, media);
}
