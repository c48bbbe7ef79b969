// ctest-labels: threads
// A request to end the process closes the window it names; a second request of the same
// kind is left to the system, which ends the process.
#include <QtTest>
#include <csignal>

#include "platform/termination_signals.h"
#include "toolkit/form.h"

class TerminationSignals : public QObject {
  Q_OBJECT
 private slots:
  void firstRequestClosesTheWindow() {
    TForm window;
    window.show();
    PostCloseOnTermination(window.Handle());
    QVERIFY(raise(SIGTERM) == 0);
    QTRY_VERIFY(!window.isVisible());

    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    QVERIFY(after.sa_handler == SIG_DFL);
    sigaction(SIGINT, nullptr, &after);
    QVERIFY(after.sa_handler != SIG_DFL && after.sa_handler != SIG_IGN);
  }
};

QTEST_MAIN(TerminationSignals)
#include "tst_termination_signals.moc"
