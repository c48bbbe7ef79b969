#pragma once
#include "platform/mm_types.h"

// Brings the requests to end the process that platform/termination_signals.h catches into the GUI
// thread's event loop: the window named gets WM_CLOSE, so the program ends as through its own
// Exit and a recording in progress keeps its final header. GUI thread only.

// Watches for requests from now on; one that came before, even before the application object
// existed, is taken in at the event loop's next turn.
void WatchTerminationRequests();
// The window that gets WM_CLOSE, at once when a request has already been taken in.
void PostCloseOnTermination(HWND window);
