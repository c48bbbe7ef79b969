/*
 * Creates missing folder chains and deletes files, answering only whether each took effect; a
 * folder counts as made when one is there afterwards.
 */
#include "platform/file_changes.h"

#include <unistd.h>

#include <filesystem>

bool MakeFolders(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error);
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }
