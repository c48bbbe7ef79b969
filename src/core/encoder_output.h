#pragma once
#include <optional>
#include <string>
#include <string_view>

// What one piece of the encoder's output tells: its progress field and whether it warns.
struct EncoderOutput {
  // The text between "(" and "%)|" of the piece's first progress field, unchanged, blanks included.
  std::optional<std::string> percentText;
  // percentText as a number, when it is one (leading blanks, then digits only).
  std::optional<int> percent;
  // The piece holds "Warning" (case matters), wherever it stands.
  bool warning = false;
};

// Parses one piece as read from the pipe; it ends at its first zero byte, if it has one. Only the
// piece's first "%)|" counts, and only when a "(" stands among the four characters before it
// and the "%" is past the piece's fifth character.
EncoderOutput ParseEncoderOutput(std::string_view piece);

// The progress dialog's version line from what "lame --version" prints: "LAME version" and the
// version, then the encoder's web address in parentheses when it names one.
std::string EncoderVersionLabel(std::string_view versionOutput);
