#pragma once
#include "platform/mm_types.h"

// When the process is told to end (SIGTERM as the session logs out or the machine shuts down,
// SIGHUP when its terminal goes, SIGINT from Ctrl+C), the window gets WM_CLOSE, so the program
// ends as through its own Exit and a recording in progress keeps its final header. A second
// request of the same kind ends the process at once, for a program that no longer answers. A
// signal the program was started to ignore stays ignored.

// Catches the requests from now on, before any window exists; one that comes before a window is
// named waits for it.
void CatchTerminationSignals();
// The window that gets WM_CLOSE, at once when a request has already come.
void PostCloseOnTermination(HWND window);
