/*
 * Builds the encoder's switch text from a bit rate and two menu indexes, each switch set off by
 * blanks.
 */
#include "core/lame_options.h"

std::string BuildLameOptions(int bitRate, int mode, int optimization) {
  std::string text = " -b " + std::to_string(bitRate);
  switch (mode) {
    case 0: text += " -m s "; break;
    case 2: text += " -m m "; break;
    // Any mode other than 0 or 2, including 1, selects joint stereo.
    default: text += " -m j "; break;
  }
  switch (optimization) {
    case 0: break;
    case 1: text += " -f "; break;
    default: text += " -h "; break;
  }
  return text;
}
