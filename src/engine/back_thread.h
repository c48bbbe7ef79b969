#pragma once
#include <string>

#include "platform/process.h"
#include "toolkit/thread.h"

// What takes in an encoder's output and its end; called on the GUI thread only.
class EncoderListener {
 public:
  // One piece of output, as read from the pipe.
  virtual void OutputRead(const std::string& piece) = 0;
  // The encoder has ended by itself.
  virtual void EncoderEnded() = 0;

 protected:
  ~EncoderListener() = default;
};

// Watches an encoder, the one way a child process is watched: looks whether output waits in the
// pipe and then waits up to 100 ms for the encoder's end, and has the GUI thread read the output
// (ReadOutput) and take the end (EncodeDone). Output the encoder wrote just before it ended is still read before
// EncodeDone. It starts at once; the handles stay the job's.
class TBackThread final : public TThread {
 public:
  TBackThread(HANDLE readPipe, HANDLE process, EncoderListener& listener);
  ~TBackThread() override;

  // For a job that is over: the steps still to come do nothing, and the call returns once the
  // thread has left (within one polling period), also when the application's event loops have
  // been told to end. After it the handles and the view may go. GUI thread only.
  void Finish();

 protected:
  void Execute() override;

 private:
  bool OutputWaiting() const;
  void ReadOutput();
  void EncodeDone();

  const HANDLE FReadPipe;
  const HANDLE FProcess;
  EncoderListener& FListener;
  bool FJobOver = false;  // GUI thread only
};
