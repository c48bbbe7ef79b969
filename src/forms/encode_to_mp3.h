#pragma once
#include <string>

// Where the encoder is looked for: the link "lame" in the program's own folder, which the build
// and the installation make; without it, or when it leads nowhere, "lame" on PATH. With neither,
// the place beside the program, which the message for an encoder that cannot start then names.
std::string EncoderPath();

// Encodes the WAV file source into the MP3 file destination with the encoder option text,
// showing the progress dialog modally meanwhile. True when the encoder ended by itself and well
// (a warning in its output is reported, and the result stays true); false, with the destination
// removed, when the user cancelled or the encoder failed (reported), and false when the encoder
// cannot be started (reported, naming the path looked at) or the dialog cannot be set up.
bool EncodeToMp3(const std::string& source, const std::string& destination, const std::string& options);
