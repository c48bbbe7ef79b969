#pragma once
// Child processes and anonymous pipes. A handle names a pipe end, a child process, a child's
// primary thread (what holds a suspended child back) or one of the program's own standard
// streams; every handle received from these functions is closed with CloseHandle once.
#include <string>
#include <vector>

#include "platform/mm_types.h"

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

struct HandleObject;
using HANDLE = HandleObject*;

constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);

constexpr DWORD CREATE_SUSPENDED = 0x4;
constexpr DWORD CREATE_DEFAULT_ERROR_MODE = 0x04000000;  // accepted; children here show no error boxes

constexpr DWORD STARTF_USESHOWWINDOW = 0x1;  // accepted; a child here has no console window to hide
constexpr DWORD STARTF_USESTDHANDLES = 0x100;
constexpr WORD SW_HIDE = 0;

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 0x102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

constexpr DWORD STILL_ACTIVE = 259;

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  void* lpSecurityDescriptor;  // unused: a handle here has no security descriptor
  BOOL bInheritHandle;
};

struct STARTUPINFOA {
  DWORD cb;
  DWORD dwFlags;
  WORD wShowWindow;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
};

// A command line kept both as the one text the recorder writes and as the words a child receives.
// A child here is handed words, not a line, so a quoted word reaches it whole, whatever
// characters it holds: blanks, double quotes, backslashes.
class TCommandLine {
 public:
  // Appends text as it is; each run of characters between blanks is a word of its own.
  void Append(const std::string& text);
  // Appends one word between double quotes; the word is written unchanged, without escaping.
  void AppendQuoted(const std::string& word);

  const std::string& Text() const { return text_; }
  const std::vector<std::string>& Words() const { return words_; }

 private:
  std::string text_;
  std::vector<std::string> words_;
};

// A pipe whose read end is *readPipe and write end *writePipe. size 0 keeps the system's default
// capacity. Handles made with bInheritHandle set may be handed to a child as its standard streams.
BOOL CreatePipe(HANDLE* readPipe, HANDLE* writePipe, const SECURITY_ATTRIBUTES* attributes, DWORD size);

// The program's own standard input, output or error; null when that stream is closed. These
// handles belong to the program: CloseHandle leaves them open.
HANDLE GetStdHandle(DWORD which);

// Starts applicationName (a path; nothing is searched) with the command line's words as its
// arguments after its own path. With STARTF_USESTDHANDLES the child's standard streams are the
// startup information's handles that it may inherit (inheritHandles TRUE and the handle
// inheritable), and /dev/null for any other; without it they are the program's own. The child
// gets no other descriptor of the program. Environment and current folder are the program's.
// CREATE_SUSPENDED holds the child back until ResumeThread(hThread). The child leads a process
// group of its own. It is killed when the calling thread ends, which for the GUI thread is when
// the program ends, however it ends (what it started itself only by TerminateProcess).
// FALSE, with no handle made, when the program is missing or not executable or no process can be
// made.
BOOL CreateProcessA(const char* applicationName, const TCommandLine& commandLine, BOOL inheritHandles,
                    DWORD creationFlags, const STARTUPINFOA* startupInfo, PROCESS_INFORMATION* processInformation);

// Lets a suspended child run. Returns the previous suspend count (1, then 0 for a child already
// running), or (DWORD)-1 when the child could not start its program; it has then ended.
DWORD ResumeThread(HANDLE thread);

// The number of bytes waiting in a pipe's read end, in *totalBytesAvail. Nothing is read.
BOOL PeekNamedPipe(HANDLE pipe, DWORD* totalBytesAvail);

// Reads up to size bytes from a pipe's read end; waits until at least one byte is there.
BOOL ReadFile(HANDLE pipe, void* buffer, DWORD size, DWORD* bytesRead);

// For a process handle: WAIT_OBJECT_0 once the child has ended, WAIT_TIMEOUT when it has not
// within milliseconds, WAIT_FAILED for any other handle.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Ends a running child at once, and every process it started that is still in its process
// group (a wrapper script's encoder); its exit code becomes exitCode. The call returns when the
// child is gone. FALSE when the child had already ended.
BOOL TerminateProcess(HANDLE process, UINT exitCode);

// The child's exit code, or STILL_ACTIVE while it runs. A child ended by a signal other than
// TerminateProcess's reports 128 plus the signal number.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);

// Closes a handle. Closing a suspended child's thread handle ends that child without running its
// program. A child's process handle is closed best after it has ended: one still running is left
// to run on.
BOOL CloseHandle(HANDLE handle);
