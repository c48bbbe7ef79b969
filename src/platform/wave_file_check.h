#pragma once
#include <string>

// Whether the file at path is a PCM WAV file with sound in it, which the encoder reads as such
// (anything else it takes for raw sound, and makes an MP3 file of noise). When it is not, why, in
// a sentence for its user. The installed driver (libsndfile's reading for the product) judges.
bool CheckPcmWaveFile(const std::string& path, std::string& why);

class WaveFileCheckDriver {
 public:
  virtual ~WaveFileCheckDriver() = default;
  virtual bool CheckPcmWaveFile(const std::string& path, std::string& why) = 0;
};

// The driver behind CheckPcmWaveFile; not owned. With none installed no file passes.
void InstallWaveFileCheckDriver(WaveFileCheckDriver* driver);
