/*
 * Fits device names into a byte limit without splitting a UTF-8 character, and numbers repeats so
 * that no two names in one list match.
 */
#include "core/device_names.h"

#include <algorithm>

namespace {
bool ContinuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
}  // namespace

std::string ShortDeviceName(const std::string& name, size_t limit) {
  if (name.size() <= limit) return name;
  // name[end] is the first byte cut off; while it continues a character, the cut moves back so
  // that character goes whole.
  size_t end = limit;
  while (end > 0 && ContinuesCharacter(name[end])) --end;
  return name.substr(0, end);
}

std::vector<std::string> UniqueDeviceNames(const std::vector<std::string>& descriptions, size_t limit) {
  std::vector<std::string> names;
  const auto taken = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
  for (const std::string& description : descriptions) {
    std::string name = ShortDeviceName(description, limit);
    for (int copy = 2; taken(name); ++copy) {
      const std::string suffix = " (" + std::to_string(copy) + ")";
      name = ShortDeviceName(description, limit - suffix.size()) + suffix;
    }
    names.push_back(name);
  }
  return names;
}
