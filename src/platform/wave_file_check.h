#pragma once
#include <string>

// Whether the file at path is a PCM WAV file with sound in it, which the encoder reads as such
// (anything else it takes for raw sound, and makes an MP3 file of noise). When it is not, why, in
// a sentence for its user.
bool CheckPcmWaveFile(const std::string& path, std::string& why);
