/*
 * Joins the program's folder, with its trailing slash dropped, to the help page's name.
 */
#include "forms/help_file.h"

#include "core/paths.h"

std::string HelpFilePath(const std::string& exeName) {
  std::string folder = ExtractFilePath(exeName);
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder + "/help.html";
}
