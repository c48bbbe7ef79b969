#pragma once
#include <string>

// The changes the windows make on the disk themselves, with a path's own bytes; each tells only
// whether it was done.

// The folder and every folder on the way to it that is missing; true when it is there now.
bool MakeFolders(const std::string& folder);
// The file at path, which the program made and no longer needs.
bool RemoveFile(const std::string& path);
