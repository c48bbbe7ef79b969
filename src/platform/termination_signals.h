#pragma once

// The requests to end the process (SIGTERM as the session logs out or the machine shuts down,
// SIGHUP when its terminal goes, SIGINT from Ctrl+C), caught and kept as bytes in a pipe for the
// event loop to take in. A second request of the same kind ends the process at once, for a
// program that no longer answers. A signal the program was started to ignore stays ignored.

// Catches the requests from now on, before any window or event loop exists.
void CatchTerminationSignals();
// The descriptor that becomes readable when a request has come; -1 before they are caught.
int TerminationRequestDescriptor();
// Takes in the requests that have come: true when there was one at least. Never waits.
bool TakeTerminationRequests();
