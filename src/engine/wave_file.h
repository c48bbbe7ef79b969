#pragma once
#include <string>

// Creates (or replaces) fileName holding only the placeholder header of a WAV file with no data
// yet. False, with no file left, when the file cannot be created or its header not written.
bool CreateWaveFile(int channels, int bits, int rate, const std::string& fileName);
