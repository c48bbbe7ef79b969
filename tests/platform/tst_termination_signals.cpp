// ctest-labels: threads
// A request to end the process closes the window it names; a second request of the same
// kind is left to the system, which ends the process; one the process was started to ignore
// stays ignored.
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
    signal(SIGHUP, SIG_IGN);  // as nohup starts a program
    PostCloseOnTermination(window.Handle());
    QVERIFY(raise(SIGTERM) == 0);
    QTRY_VERIFY(!window.isVisible());

    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    QVERIFY(after.sa_handler == SIG_DFL);
    sigaction(SIGINT, nullptr, &after);
    QVERIFY(after.sa_handler != SIG_DFL && after.sa_handler != SIG_IGN);
    sigaction(SIGHUP, nullptr, &after);
    QVERIFY(after.sa_handler == SIG_IGN);
  }
};

QTEST_MAIN(TerminationSignals)
#include "tst_termination_signals.moc"
