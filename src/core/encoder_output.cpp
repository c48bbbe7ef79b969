/*
 * Reads a progress percentage and a warning mark from one piece of encoder output, and makes a
 * version label from the encoder's version text.
 */
#include "core/encoder_output.h"

namespace {
std::optional<int> DecimalValue(std::string_view text) {
  // Leading blanks are skipped; a text that is empty or all blanks gives no value.
  const size_t digits = text.find_first_not_of(' ');
  if (digits == std::string_view::npos) return std::nullopt;
  int value = 0;
  for (const char c : text.substr(digits)) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string_view LineAt(std::string_view text, size_t position) {
  const size_t start = text.rfind('\n', position);
  const size_t begin = start == std::string_view::npos ? 0 : start + 1;
  // With no newline after position, find gives npos and substr keeps the rest of the text.
  return text.substr(begin, text.find('\n', position) - begin);
}
}  // namespace

EncoderOutput ParseEncoderOutput(std::string_view piece) {
  piece = piece.substr(0, piece.find('\0'));
  EncoderOutput output;
  output.warning = piece.find("Warning") != std::string_view::npos;
  const size_t percent = piece.find("%)|");
  // The field needs room for "(", a digit and the blanks before it.
  if (percent == std::string_view::npos || percent < 5) return output;
  // The first '(' from percent - 4 on wins: "(100%)|" gives "100", and "( 42%)|" gives " 42" and
  // 42.
  for (size_t open = percent - 4; open < percent; ++open) {
    if (piece[open] != '(') continue;
    const std::string_view text = piece.substr(open + 1, percent - open - 1);
    // Kept even when it is not a number: "(ab%)|" sets percentText to "ab" and leaves percent
    // empty.
    output.percentText = std::string(text);
    output.percent = DecimalValue(text);
    break;
  }
  return output;
}

std::string EncoderVersionLabel(std::string_view versionOutput) {
  constexpr std::string_view kVersion = "version ";
  std::string label = "LAME version";
  const size_t found = versionOutput.find(kVersion);
  if (found == std::string_view::npos) return label;
  const std::string_view line = LineAt(versionOutput, found);
  const std::string_view rest = line.substr(line.find(kVersion) + kVersion.size());
  const std::string_view version = rest.substr(0, rest.find(' '));
  if (!version.empty()) label.append(" ").append(version);
  const size_t open = rest.find('(');
  const size_t close = rest.find(')', open);
  // close > open + 1 needs at least one character between the parentheses; with no '(' both finds
  // give npos and nothing is added.
  if (open != std::string_view::npos && close != std::string_view::npos && close > open + 1)
    label.append(" ").append(rest.substr(open, close - open + 1));
  return label;
}
