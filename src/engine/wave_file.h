#pragma once
#include <string>

// Creates fileName holding only the placeholder header of a WAV file with no data yet. The name
// must be free: a file, a link or anything else there is never written over, even one another
// program makes at the same moment; then the result is false with *nameTaken set. False, with no
// file left, also when the file cannot be created or its header not written.
bool CreateWaveFile(int channels, int bits, int rate, const std::string& fileName, bool* nameTaken = nullptr);
