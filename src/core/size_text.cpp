/*
 * Writes a byte count as comma-grouped thousands with a size label.
 */
#include "core/size_text.h"

std::string FormatKBytes(uint32_t bytes) {
  const std::string digits = std::to_string(bytes / 1000);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits from it to the end, so
    // "1234" gives "1,234".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped + " KBytes  ";
}
