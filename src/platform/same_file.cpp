#include "platform/same_file.h"

#include <filesystem>

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;  // a path that is not there names no file
  return std::filesystem::equivalent(a, b, error) && !error;
}
