/*
 * Checks that a file is a WAV or WAVE_EXTENSIBLE file holding integer PCM samples and at least one
 * frame. Only the header is read, through libsndfile, and the reason for a refusal is put in why.
 */
#include "sound/sndfile_wave_check.h"

#include <sndfile.h>
#include <sys/stat.h>

bool SndfileWaveCheck::CheckPcmWaveFile(const std::string& path, std::string& why) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    // libsndfile's own words tell what is wrong with a damaged or unreadable file.
    struct stat onDisk {};
    // An empty file is named as such before libsndfile is asked; sf_error and sf_strerror with a
    // null handle report why the last sf_open failed.
    if (stat(path.c_str(), &onDisk) == 0 && onDisk.st_size == 0)
      why = "It is empty.";
    else if (sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT)
      why = "It is no sound file of any kind known.";
    else
      why = sf_strerror(nullptr);
    return false;
  }
  sf_close(file);
  const int container = info.format & SF_FORMAT_TYPEMASK;
  // Any container other than WAV or WAVEX maps to 0, so one switch judges both the kind of file
  // and its sample encoding; a float WAV, for example, lands in default.
  switch (container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX ? info.format & SF_FORMAT_SUBMASK : 0) {
    case 0:
      why = "It is a sound file of another kind.";
      return false;
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
      if (info.frames > 0) return true;
      why = "It holds no sound.";
      return false;
    default:
      why = "Its sound is stored in a form other than PCM.";
      return false;
  }
}
