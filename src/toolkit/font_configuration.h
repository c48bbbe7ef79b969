#pragma once

// Reads the desktop's font configuration, which Qt would otherwise read at the first text a
// window measures. Safe on any thread, before or beside the application object.
void LoadFontConfiguration();
