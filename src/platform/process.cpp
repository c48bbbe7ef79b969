#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "platform/file_access.h"
#include "platform/log.h"

// A process handle is a process descriptor (pidfd): it can be polled for the child's end and
// signalled without any risk of reaching a later process that got the same number. The child
// leads a process group of its own, which holds whatever it starts (an encoder behind a wrapper
// script); until the child is collected its number cannot go to another group. A thread
// handle is our end of a socket pair whose other end the suspended child reads before it runs
// its program; the child writes back why exec failed, or the socket simply closes on exec.
struct HandleObject {
  enum class Kind { PipeEnd, Process, Thread, Standard };
  HandleObject(Kind kind, int fd, bool inheritable, pid_t pid = 0, std::string program = {})
      : kind(kind), fd(fd), inheritable(inheritable), pid(pid), program(std::move(program)) {}

  const Kind kind;
  const int fd;
  const bool inheritable;

  // Process
  const pid_t pid;  // also its process group
  const std::string program;  // and Thread: the child's, for the log
  std::atomic<bool> reaped{false};
  DWORD exitCode = STILL_ACTIVE;

  // Thread
  bool resumed = false;
};

namespace {
HandleObject standardStreams[] = {{HandleObject::Kind::Standard, STDIN_FILENO, true},
                                  {HandleObject::Kind::Standard, STDOUT_FILENO, true},
                                  {HandleObject::Kind::Standard, STDERR_FILENO, true}};

bool IsKind(HANDLE handle, HandleObject::Kind kind) { return handle && handle->kind == kind; }

// Waits for the child's end, or with WNOHANG only looks; false while it still runs.
bool CollectEnd(const HandleObject& process, int flags, siginfo_t& info) {
  info = {};
  int result;
  do {
    result = waitid(P_PIDFD, static_cast<id_t>(process.fd), &info, WEXITED | flags);
  } while (result < 0 && errno == EINTR);
  return result == 0 && info.si_pid != 0;
}

DWORD ExitCodeOf(const siginfo_t& info) {
  return info.si_code == CLD_EXITED ? static_cast<DWORD>(info.si_status) : 128 + static_cast<DWORD>(info.si_status);
}

std::string ChildName(const HandleObject& handle) {
  return handle.program + (handle.pid ? " (pid " + std::to_string(handle.pid) + ")" : "");
}

// Whoever started the child sees only a code; how it ended is kept for a bug report.
void LogEndOf(const HandleObject& process, const siginfo_t& info) {
  if (info.si_code == CLD_EXITED) {
    if (info.si_status != 0)
      LogWarning(LogLayer::kPlatform, ChildName(process) + " exited with code " + std::to_string(info.si_status));
    return;
  }
  const char* name = sigabbrev_np(info.si_status);
  LogWarning(LogLayer::kPlatform, ChildName(process) + " was ended by signal " +
                                      (name ? "SIG" + std::string(name) : std::to_string(info.si_status)) +
                                      (info.si_code == CLD_DUMPED ? " (core dumped)" : ""));
}

// Collects the status of a child that has ended; false while it still runs.
bool Reap(HandleObject& process) {
  if (process.reaped) return true;
  siginfo_t info;
  if (!CollectEnd(process, WNOHANG, info)) return false;
  process.exitCode = ExitCodeOf(info);
  process.reaped = true;
  LogEndOf(process, info);
  return true;
}

ssize_t RetryOnInterrupt(ssize_t (*call)(int, void*, size_t), int fd, void* buffer, size_t size) {
  ssize_t result;
  do {
    result = call(fd, buffer, size);
  } while (result < 0 && errno == EINTR);
  return result;
}

// In the child between fork and exec: only async-signal-safe calls, since the program may have
// other threads whose locks were copied in whatever state they were.
[[noreturn]] void RunChild(pid_t parent, int channel, const int streams[3], char* const argv[]) {
  // Gone with the program, even when it is killed outright; if it already is, go now.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
  setpgid(0, 0);
  int moved[3];
  // Lift every stream above 2 first so that placing one cannot overwrite another.
  for (int i = 0; i < 3; ++i) {
    moved[i] = streams[i] >= 0 ? fcntl(streams[i], F_DUPFD_CLOEXEC, 3) : open("/dev/null", O_RDWR | O_CLOEXEC);
    if (moved[i] < 0) _exit(127);
  }
  for (int i = 0; i < 3; ++i)
    if (dup2(moved[i], i) < 0) _exit(127);
  char go = 0;
  if (RetryOnInterrupt(read, channel, &go, 1) != 1) _exit(127);  // closed without being resumed
  signal(SIGPIPE, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  close_range(3, UINT_MAX, CLOSE_RANGE_CLOEXEC);
  execv(argv[0], argv);
  const int error = errno;
  send(channel, &error, sizeof error, MSG_NOSIGNAL);
  _exit(127);
}
}  // namespace

void TCommandLine::Append(const std::string& text) {
  text_ += text;
  size_t start = 0;
  while ((start = text.find_first_not_of(' ', start)) != std::string::npos) {
    const size_t end = text.find(' ', start);
    words_.push_back(text.substr(start, end - start));
    start = end;
  }
}

void TCommandLine::AppendQuoted(const std::string& word) {
  text_ += '"' + word + '"';
  words_.push_back(word);
}

BOOL CreatePipe(HANDLE* readPipe, HANDLE* writePipe, const SECURITY_ATTRIBUTES* attributes, DWORD size) {
  if (!readPipe || !writePipe) return FALSE;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    const int error = errno;
    LogFailure(LogLayer::kPlatform, error, "Can't make a pipe");
    return FALSE;
  }
  if (size > 0 && size <= INT_MAX) fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(size));
  const bool inheritable = attributes && attributes->bInheritHandle;
  *readPipe = new HandleObject(HandleObject::Kind::PipeEnd, ends[0], inheritable);
  *writePipe = new HandleObject(HandleObject::Kind::PipeEnd, ends[1], inheritable);
  return TRUE;
}

HANDLE GetStdHandle(DWORD which) {
  const DWORD index = STD_INPUT_HANDLE - which;
  if (index > 2) return nullptr;
  HandleObject& stream = standardStreams[index];
  return fcntl(stream.fd, F_GETFD) < 0 ? nullptr : &stream;
}

BOOL CreateProcessA(const char* applicationName, const TCommandLine& commandLine, BOOL inheritHandles,
                    DWORD creationFlags, const STARTUPINFOA* startupInfo, PROCESS_INFORMATION* processInformation) {
  if (!applicationName || !startupInfo || !processInformation) return FALSE;
  if (!IsExecutableFile(applicationName)) {
    LogWarning(LogLayer::kPlatform, std::string("Can't start ") + applicationName + ": no executable file there");
    return FALSE;
  }

  int streams[3] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  if (startupInfo->dwFlags & STARTF_USESTDHANDLES) {
    const HANDLE given[3] = {startupInfo->hStdInput, startupInfo->hStdOutput, startupInfo->hStdError};
    for (int i = 0; i < 3; ++i) streams[i] = inheritHandles && given[i] && given[i]->inheritable ? given[i]->fd : -1;
  }
  // Everything the child needs is made before the fork: it must not allocate.
  std::string program = applicationName;
  std::vector<std::string> words = commandLine.Words();
  std::vector<char*> argv{program.data()};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int channel[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
    const int error = errno;
    LogFailure(LogLayer::kPlatform, error, "Can't start " + program);
    return FALSE;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    close(channel[0]);
    RunChild(parent, channel[1], streams, argv.data());
  }
  const int forkError = errno;
  close(channel[1]);
  if (pid < 0) {
    close(channel[0]);
    LogFailure(LogLayer::kPlatform, forkError, "Can't start " + program);
    return FALSE;
  }
  setpgid(pid, pid);  // as the child does, so that the group is there whichever runs first
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) {
    const int error = errno;
    close(channel[0]);  // the child sees the channel close and ends without running
    waitpid(pid, nullptr, 0);
    LogFailure(LogLayer::kPlatform, error, "Can't watch " + program + " (pid " + std::to_string(pid) + ")");
    return FALSE;
  }
  auto* process = new HandleObject(HandleObject::Kind::Process, pidfd, false, pid, program);
  auto* thread = new HandleObject(HandleObject::Kind::Thread, channel[0], false, 0, program);
  *processInformation = {process, thread, static_cast<DWORD>(pid)};
  LogDebug(LogLayer::kPlatform, "Started " + ChildName(*process) + ", arguments: " + commandLine.Text());
  if (!(creationFlags & CREATE_SUSPENDED) && ResumeThread(thread) == static_cast<DWORD>(-1)) {
    TerminateProcess(process, 127);  // collects the child, which is ending since exec failed
    CloseHandle(thread);
    CloseHandle(process);
    *processInformation = {};
    return FALSE;
  }
  return TRUE;
}

DWORD ResumeThread(HANDLE thread) {
  constexpr DWORD kFailed = static_cast<DWORD>(-1);
  if (!IsKind(thread, HandleObject::Kind::Thread)) return kFailed;
  if (thread->resumed) return 0;
  const char go = 1;
  ssize_t sent;
  do {
    sent = send(thread->fd, &go, 1, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent != 1) {
    const int error = errno;
    LogFailure(LogLayer::kPlatform, error, "Can't let " + thread->program + " run");
    return kFailed;
  }
  int execError = 0;
  // Nothing comes back when exec succeeded: the child's end closed with it.
  const ssize_t told = RetryOnInterrupt(read, thread->fd, &execError, sizeof execError);
  if (told != 0) {
    const int error = told > 0 ? execError : errno;
    LogFailure(LogLayer::kPlatform, error, "Can't run " + thread->program);
    return kFailed;
  }
  thread->resumed = true;
  return 1;
}

BOOL PeekNamedPipe(HANDLE pipe, DWORD* totalBytesAvail) {
  if (!IsKind(pipe, HandleObject::Kind::PipeEnd) || !totalBytesAvail) return FALSE;
  int waiting = 0;
  if (ioctl(pipe->fd, FIONREAD, &waiting) != 0) return FALSE;
  *totalBytesAvail = static_cast<DWORD>(waiting);
  return TRUE;
}

BOOL ReadFile(HANDLE pipe, void* buffer, DWORD size, DWORD* bytesRead) {
  if (!IsKind(pipe, HandleObject::Kind::PipeEnd) || !bytesRead) return FALSE;
  const ssize_t count = RetryOnInterrupt(read, pipe->fd, buffer, size);
  if (count < 0) {
    const int error = errno;
    LogFailure(LogLayer::kPlatform, error, "Can't read a pipe");
    return FALSE;
  }
  *bytesRead = static_cast<DWORD>(count);
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  if (!IsKind(handle, HandleObject::Kind::Process)) return WAIT_FAILED;
  if (handle->reaped) return WAIT_OBJECT_0;
  pollfd ended{handle->fd, POLLIN, 0};
  const int timeout = milliseconds > INT_MAX ? INT_MAX : static_cast<int>(milliseconds);
  int result;
  do {
    result = poll(&ended, 1, timeout);
  } while (result < 0 && errno == EINTR);
  if (result < 0) {
    const int error = errno;
    LogFailure(LogLayer::kPlatform, error, "Can't wait for " + ChildName(*handle));
    return WAIT_FAILED;
  }
  return result == 0 ? WAIT_TIMEOUT : WAIT_OBJECT_0;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  if (!IsKind(process, HandleObject::Kind::Process) || process->reaped) return FALSE;
  siginfo_t info;
  const bool endedAlready = CollectEnd(*process, WNOHANG | WNOWAIT, info);
  // What the child started goes with it, even when the child itself has ended already; a group
  // that is gone (the child left it, and nothing stayed) had nothing to kill.
  if (kill(-process->pid, SIGKILL) != 0 && errno != ESRCH) {
    const int error = errno;
    LogFailure(LogLayer::kPlatform, error, "Can't kill the process group of " + ChildName(*process));
  }
  if (endedAlready) {
    Reap(*process);
    return FALSE;
  }
  // Should it have left its group.
  if (syscall(SYS_pidfd_send_signal, process->fd, SIGKILL, nullptr, 0) != 0) {
    const int error = errno;
    LogFailure(LogLayer::kPlatform, error, "Can't kill " + ChildName(*process));
  }
  if (!CollectEnd(*process, 0, info)) {
    const int error = errno;
    LogFailure(LogLayer::kPlatform, error, "Can't collect the end of " + ChildName(*process));
    return FALSE;
  }
  // It may have ended by itself just before the signal came.
  const bool killed = info.si_code == CLD_KILLED && info.si_status == SIGKILL;
  process->exitCode = killed ? exitCode : ExitCodeOf(info);
  process->reaped = true;
  if (!killed) LogEndOf(*process, info);
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
  if (!IsKind(process, HandleObject::Kind::Process) || !exitCode) return FALSE;
  *exitCode = Reap(*process) ? process->exitCode : STILL_ACTIVE;
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  if (!handle || handle->kind == HandleObject::Kind::Standard) return FALSE;
  if (handle->kind == HandleObject::Kind::Process) Reap(*handle);
  close(handle->fd);
  delete handle;
  return TRUE;
}
