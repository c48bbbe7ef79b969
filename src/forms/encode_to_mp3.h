#pragma once
#include <string>

// Where the encoder is looked for: "lame" in the program's own folder, and nowhere else.
std::string EncoderPath();

// Encodes the WAV file source into the MP3 file destination with the encoder option text,
// showing the progress dialog modally meanwhile. True only when the encoder ended by itself with
// exit code 0 and wrote a file that is not empty, which then replaces the destination. Otherwise
// false, and the destination is as it was before: when the user cancelled or the application is
// ending (no message), when the encoder failed (reported), and when the output cannot be made
// or the encoder cannot be started (reported, naming the path) or the dialog cannot be set up.
bool EncodeToMp3(const std::string& source, const std::string& destination, const std::string& options);
