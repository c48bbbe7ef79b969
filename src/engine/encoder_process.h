#pragma once
#include <string>

#include "platform/process.h"

// The encoder's command line: the option text, then the source and the destination each between
// double quotes: options + " \"" + source + "\" \"" + destination + "\"".
TCommandLine EncoderCommandLine(const std::string& source, const std::string& destination, const std::string& options);

// The encoder as a child process: made suspended, with its standard output and standard error
// in one pipe and the program's own standard input, and let run by Resume. It owns the four
// handles (process, primary thread, both pipe ends) and closes them when it goes, after ending
// a child that still runs. The pipe's write end stays open with it, so the pipe never reports its
// end: the end of the encoding is known from the process alone. GUI thread only; a reader
// thread may use ReadPipe and Process while the object lives.
class TEncoderProcess {
 public:
  TEncoderProcess() = default;
  ~TEncoderProcess();
  TEncoderProcess(const TEncoderProcess&) = delete;
  TEncoderProcess& operator=(const TEncoderProcess&) = delete;

  // False, with nothing left open, when the pipe or the child cannot be made (the encoder is
  // missing or not executable).
  bool Start(const std::string& encoderPath, const TCommandLine& commandLine);
  // False when the encoder could not run after all; the child has then ended.
  bool Resume();
  // Ends the child at once if it still runs.
  void Terminate();
  // True once the child has ended by itself with exit code 0.
  bool Succeeded();

  HANDLE ReadPipe() const { return FReadPipe; }
  HANDLE Process() const { return FInfo.hProcess; }

 private:
  HANDLE FReadPipe = nullptr;
  HANDLE FWritePipe = nullptr;
  PROCESS_INFORMATION FInfo{};
};

// Everything waiting in a pipe's read end, read at once into a buffer of that size; empty when
// nothing waits or the read fails.
std::string ReadWaitingOutput(HANDLE readPipe);
