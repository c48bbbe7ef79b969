/*
 * Splits '/'-separated paths into name, folder and extension, and makes sure a folder ends with
 * '/'. A backslash is treated as an ordinary character.
 */
#include "core/paths.h"

std::string ExtractFileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtractFilePath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileExt(const std::string& path) {
  // The dot is looked for in the name only, so "a.b/c" gives "" and not ".b/c".
  const std::string name = ExtractFileName(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string IncludeTrailingSlash(const std::string& folder) {
  // An empty folder becomes "/".
  if (!folder.empty() && folder.back() == '/') return folder;
  return folder + "/";
}
