#pragma once
#include <string>

// Creates (or replaces) fileName holding only the placeholder header of a WAV file with no data
// yet. False when the file cannot be created.
bool CreateWaveFile(int channels, int bits, int rate, const std::string& fileName);
