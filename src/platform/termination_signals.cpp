/*
 * Turns SIGTERM, SIGHUP and SIGINT into bytes in a non-blocking pipe, whose read end the event
 * loop watches and drains with TakeTerminationRequests. CatchTerminationSignals must run first,
 * and a second call does nothing.
 */
#include "platform/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "platform/log.h"

namespace {
int requestPipe[2] = {-1, -1};

// Only writes a byte: a signal handler may take no lock.
void OnTerminationSignal(int) {
  // write may change errno under the code the signal interrupted.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(requestPipe[1], &byte, 1);
  errno = saved;
}
}  // namespace

void CatchTerminationSignals() {
  if (requestPipe[0] >= 0) return;
  if (pipe2(requestPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    const int error = errno;
    LogFailure(LogLayer::kPlatform, error, "Can't catch SIGTERM, SIGHUP and SIGINT, which now end the program at once");
    return;
  }
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  // SA_RESETHAND restores the default action after the first catch, which is how a second signal
  // of that kind ends the process.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    // One the program was started to ignore (nohup, a background job) stays ignored.
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
  }
}

int TerminationRequestDescriptor() { return requestPipe[0]; }

bool TakeTerminationRequests() {
  bool taken = false;
  char bytes[8];
  for (;;) {
    // The pipe is non-blocking, so once it is empty read fails with EAGAIN and the loop returns.
    const ssize_t got = read(requestPipe[0], bytes, sizeof bytes);
    if (got > 0)
      taken = true;
    else if (got < 0 && errno == EINTR)
      continue;
    else
      return taken;
  }
}
