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
// The first plain file of that name this user may run in the folders of PATH; empty when there
// is none.
std::string FindProgramOnPath(const std::string& name);

// What a path leads to, a link followed.
enum class PathKind { kNothing, kFile, kFolder, kPipe, kSocket, kDevice, kOther, kUnknown };
// kUnknown when the system does not tell (a folder on the way that may not be searched), with
// its reason in why.
PathKind KindOfPath(const std::string& path, std::string& why);
