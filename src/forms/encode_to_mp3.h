#pragma once
#include <string>

// Where the encoder is looked for: the link "lame" in the program's own folder, which the build
// and the installation make; without it, or when it leads nowhere, "lame" on PATH. With neither,
// the place beside the program, which the message for an encoder that cannot start then names.
std::string EncoderPath();

// Encodes the WAV file source into the MP3 file destination with the encoder option text,
// showing the progress dialog modally meanwhile. True only when the encoder ended by itself with
// exit code 0 and wrote a file that is not empty, which then replaces the destination. Otherwise
// false, and the destination is as it was before: when the user cancelled or the application is
// ending (no message), when the encoder failed (reported), and when the output cannot be made
// or the encoder cannot be started (reported, naming the path) or the dialog cannot be set up.
bool EncodeToMp3(const std::string& source, const std::string& destination, const std::string& options);
