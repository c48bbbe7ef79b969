#pragma once
#include <string>

// Where new recordings go at start-up, ending in '/'. The program's own folder (programFolder,
// ending in '/', whatever bytes its name holds) while the user may write there: a build tree, a
// copy in the home folder. A program installed for the whole system cannot take recordings beside
// itself, so they go to the user's Music folder (the desktop's own choice of it), made if it is
// missing, or, if there is none to be had, to the home folder.
std::string DefaultRecordingFolder(const std::string& programFolder);
