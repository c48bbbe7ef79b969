#pragma once
#include <cstdio>

// Waits until what was written to the file is on the disk itself, where a power cut cannot take
// it: 0, or the errno of the failure. A file the system cannot sync (a device) counts as synced.
int SyncToDisk(std::FILE* file);
