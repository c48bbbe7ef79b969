/*
 * Builds the encoder's command line and runs the encoder as a hidden, suspended child, whose
 * standard output and error share one inheritable pipe. Start makes the pipe and the child, Resume
 * lets the child run, Terminate and the destructor end it, and Succeeded reads its exit code.
 * ReadWaitingOutput drains whatever waits in the read end without waiting for more.
 */
#include "engine/encoder_process.h"

TCommandLine EncoderCommandLine(const std::string& source, const std::string& destination, const std::string& options) {
  TCommandLine line;
  line.Append(options + " ");
  line.AppendQuoted(source);
  line.Append(" ");
  line.AppendQuoted(destination);
  return line;
}

TEncoderProcess::~TEncoderProcess() {
  Terminate();
  // Handles that were never set stay null and are skipped.
  for (HANDLE handle : {FInfo.hProcess, FInfo.hThread, FReadPipe, FWritePipe})
    if (handle) CloseHandle(handle);
}

bool TEncoderProcess::Start(const std::string& encoderPath, const TCommandLine& commandLine) {
  // bInheritHandle TRUE makes both pipe ends inheritable, so the child can take the write end as
  // its standard output and error.
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
  if (!CreatePipe(&FReadPipe, &FWritePipe, &attributes, 0)) return false;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = FWritePipe;
  startup.hStdError = FWritePipe;
  // Handles are inherited (TRUE), and the child is made suspended, so it runs nothing until
  // Resume.
  if (CreateProcessA(encoderPath.c_str(), commandLine, TRUE, CREATE_SUSPENDED | CREATE_DEFAULT_ERROR_MODE, &startup,
                     &FInfo))
    return true;
  // On failure both ends are closed and reset to null, so the destructor does not close them
  // again.
  CloseHandle(FReadPipe);
  CloseHandle(FWritePipe);
  FReadPipe = FWritePipe = nullptr;
  return false;
}

// ResumeThread returns (DWORD)-1 when it fails.
bool TEncoderProcess::Resume() { return FInfo.hThread && ResumeThread(FInfo.hThread) != static_cast<DWORD>(-1); }

void TEncoderProcess::Terminate() {
  if (FInfo.hProcess) TerminateProcess(FInfo.hProcess, 0);
}

bool TEncoderProcess::Succeeded() {
  // The code starts at STILL_ACTIVE, so a failed query never reads as success; a child that still
  // runs also reports STILL_ACTIVE, not 0.
  DWORD exitCode = STILL_ACTIVE;
  return FInfo.hProcess && GetExitCodeProcess(FInfo.hProcess, &exitCode) && exitCode == 0;
}

std::string ReadWaitingOutput(HANDLE readPipe) {
  DWORD waiting = 0;
  if (!PeekNamedPipe(readPipe, &waiting) || waiting == 0) return {};
  std::string buffer(waiting, '\0');
  DWORD read = 0;
  // The read asks for no more than the peek saw waiting, and the buffer then shrinks to what
  // actually came.
  if (!ReadFile(readPipe, buffer.data(), waiting, &read)) return {};
  buffer.resize(read);
  return buffer;
}
