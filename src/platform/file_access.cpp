/*
 * Asks the system about paths: where the running program's file is, whether a file can be run or a
 * folder written into, which PATH folder holds a program, and what a path names.
 */
#include "platform/file_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string_view>

std::string ProgramFilePath() {
  char path[PATH_MAX];
  // readlink writes no terminating null, so the length it returns sizes the string; a failure (-1)
  // gives an empty path.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  // stat follows links, so a link to a regular executable file counts too.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool CanMakeFilesIn(const std::string& folder) {
  struct stat info {};
  // Making an entry needs both write and search permission on the folder.
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string FindProgramOnPath(const std::string& name) {
  const char* const folders = std::getenv("PATH");
  if (!folders) return {};
  std::string_view rest = folders;
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    // An empty entry, as in "a::b", is skipped.
    if (folder.empty()) continue;
    std::string candidate = std::string(folder) + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

PathKind KindOfPath(const std::string& path, std::string& why) {
  std::error_code error;
  switch (std::filesystem::status(path, error).type()) {
    case std::filesystem::file_type::not_found: return PathKind::kNothing;
    case std::filesystem::file_type::regular: return PathKind::kFile;
    case std::filesystem::file_type::directory: return PathKind::kFolder;
    case std::filesystem::file_type::fifo: return PathKind::kPipe;
    case std::filesystem::file_type::socket: return PathKind::kSocket;
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character: return PathKind::kDevice;
    default:
      // No error means a type not listed above; with one, why gets the system's message.
      if (!error) return PathKind::kOther;
      why = error.message();
      return PathKind::kUnknown;
  }
}
