#pragma once
#include <string>

// What this program's user may do with a path, asked of the system with the path's own bytes
// (whatever its characters, valid UTF-8 or not).

// The path of the running program's own file.
std::string ProgramFilePath();
// A plain file this user may run.
bool IsExecutableFile(const std::string& path);
// A folder in which this user may make files: writable and searchable.
bool CanMakeFilesIn(const std::string& folder);
