/*
 * Watches the platform's termination descriptor with a socket notifier on the application object.
 * A request becomes WM_CLOSE to the named window, or is held until a window is named.
 */
#include "toolkit/termination_watch.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include "platform/termination_signals.h"
#include "platform/window_messages.h"

namespace {
HWND closeTarget = 0;
bool closeAsked = false;  // a request came before a window was named

void OnTerminationRequest() {
  // A wake-up for which TakeTerminationRequests yields false posts nothing.
  if (!TakeTerminationRequests()) return;
  if (closeTarget)
    PostMessage(closeTarget, WM_CLOSE, 0, 0);
  else
    closeAsked = true;
}
}  // namespace

void WatchTerminationRequests() {
  const int descriptor = TerminationRequestDescriptor();
  if (descriptor < 0) return;
  auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, OnTerminationRequest);
}

void PostCloseOnTermination(HWND window) {
  closeTarget = window;
  if (closeAsked) PostMessage(window, WM_CLOSE, 0, 0);
  // The flag is cleared after posting, so one early request closes only the first window named.
  closeAsked = false;
}
