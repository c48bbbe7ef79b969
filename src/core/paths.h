#pragma once
#include <string>

// Path pieces as the recorder uses them: a folder keeps its trailing '/'.
std::string ExtractFileName(const std::string& path);  // after the last '/'
std::string ExtractFilePath(const std::string& path);  // up to and including the last '/'
std::string ExtractFileExt(const std::string& path);   // from the last '.' of the name, or ""
std::string IncludeTrailingSlash(const std::string& folder);
