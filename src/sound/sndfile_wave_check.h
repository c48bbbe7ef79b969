#pragma once
#include "platform/wave_file_check.h"

// Reads the file's header with libsndfile, as playback does.
class SndfileWaveCheck final : public WaveFileCheckDriver {
 public:
  bool CheckPcmWaveFile(const std::string& path, std::string& why) override;
};
