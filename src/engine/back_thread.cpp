/*
 * Runs a polling loop on a worker thread that hands an encoder's pipe output and its end to a
 * listener by way of the GUI thread. Finish stops the loop and makes any hand-over still to come
 * do nothing.
 */
#include "engine/back_thread.h"

#include "engine/encoder_process.h"

TBackThread::TBackThread(HANDLE readPipe, HANDLE process, EncoderListener& listener)
    : FReadPipe(readPipe), FProcess(process), FListener(listener) {
  Start();
}

// Destruction goes through Finish, so the thread has left before the handles and the listener can
// go.
TBackThread::~TBackThread() { Finish(); }

void TBackThread::Finish() {
  // Set before Terminate, so a ReadOutput or EncodeDone that still reaches the GUI thread does
  // nothing.
  FJobOver = true;
  Terminate();
  WaitFor();
}

void TBackThread::Execute() {
  while (!Terminated()) {
    if (OutputWaiting()) Synchronize([this] { ReadOutput(); });
    // The 100 ms wait both paces the loop and notices the end; on a timeout the pipe is looked at
    // again.
    if (WaitForSingleObject(FProcess, 100) == WAIT_TIMEOUT) continue;
    // Ended (or no longer to be watched): what it wrote last is still in the pipe.
    if (OutputWaiting()) Synchronize([this] { ReadOutput(); });
    Synchronize([this] { EncodeDone(); });
    // The thread leaves after one end report and never loops again.
    return;
  }
}

bool TBackThread::OutputWaiting() const {
  DWORD waiting = 0;
  // A failed peek counts as nothing waiting.
  return PeekNamedPipe(FReadPipe, &waiting) && waiting > 0;
}

void TBackThread::ReadOutput() {
  // A job that is over by the time this runs reads nothing, and nothing reaches the listener.
  if (FJobOver) return;
  const std::string piece = ReadWaitingOutput(FReadPipe);
  if (!piece.empty()) FListener.OutputRead(piece);
}

void TBackThread::EncodeDone() {
  if (!FJobOver) FListener.EncoderEnded();
}
