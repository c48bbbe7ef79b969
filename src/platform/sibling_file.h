#pragma once
#include <string>

// A new, empty file beside path that fits wherever path itself fits, however close that is to the
// system's limits on a name and a path: in path's folder, under a name no longer than path's own
// (from eight characters on, "." + the start of the name + "~" + six random letters and digits;
// a shorter name is matched by a shorter random one). Made exclusively, so never a file that was
// there. Returns its descriptor, open for writing and closed on exec, and its path in
// siblingPath; -1 when none can be made.
int CreateSiblingFile(const std::string& path, unsigned mode, std::string& siblingPath);
