#include "platform/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>

#include "platform/window_messages.h"

namespace {
int wakePipe[2] = {-1, -1};
std::mutex closeMutex;
HWND closeTarget = 0;
bool closeAsked = false;

void PostClose() {
  std::lock_guard lock(closeMutex);
  if (closeTarget)
    PostMessage(closeTarget, WM_CLOSE, 0, 0);
  else
    closeAsked = true;
}

void OnTerminationSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
  errno = saved;
}
}  // namespace

void CatchTerminationSignals() {
  if (wakePipe[0] >= 0 || pipe2(wakePipe, O_CLOEXEC) != 0) return;
  // A thread of its own posts, since posting takes a lock, which a signal handler must not.
  std::thread([] {
    char byte;
    for (;;) {
      const ssize_t got = read(wakePipe[0], &byte, 1);
      if (got == 1)
        PostClose();
      else if (got < 0 && errno == EINTR)
        continue;
      else
        return;
    }
  }).detach();
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    // One the program was started to ignore (nohup, a background job) stays ignored.
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
  }
}

void PostCloseOnTermination(HWND window) {
  std::lock_guard lock(closeMutex);
  closeTarget = window;
  if (closeAsked) PostMessage(window, WM_CLOSE, 0, 0);
  closeAsked = false;
}
