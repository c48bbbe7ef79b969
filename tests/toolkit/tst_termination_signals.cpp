// A request to end the process closes the window it names, also one that came before the window
// was named or before it was watched for (the program catches requests before its application
// object exists); it reaches the window through the event loop, without a thread of its own; a
// second request of the same kind is left to the system, which ends the process; one the process
// was started to ignore stays ignored.
#include <QtTest>
#include <csignal>

#include "platform/termination_signals.h"
#include "toolkit/form.h"
#include "toolkit/termination_watch.h"

namespace {
int Threads() { return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); }
}  // namespace

class TerminationSignals : public QObject {
  Q_OBJECT
 private slots:
  void requestsCloseTheNamedWindow() {
    signal(SIGHUP, SIG_IGN);  // as nohup starts a program
    const int threadsBefore = Threads();
    CatchTerminationSignals();
    QVERIFY(raise(SIGTERM) == 0);
    QTest::qWait(100);  // kept while nothing watches
    WatchTerminationRequests();
    QCOMPARE(Threads(), threadsBefore);
    QTest::qWait(200);  // taken in while no window is named
    TForm first;
    first.show();
    QTest::qWait(100);
    QVERIFY(first.isVisible());
    PostCloseOnTermination(first.Handle());
    QTRY_VERIFY(!first.isVisible());

    // The request that waited was posted once; a request of another kind is a first one too.
    TForm second;
    second.show();
    PostCloseOnTermination(second.Handle());
    QTest::qWait(200);
    QVERIFY(second.isVisible());
    QVERIFY(raise(SIGINT) == 0);
    QTRY_VERIFY(!second.isVisible());

    struct sigaction after {};
    for (const int signal : {SIGTERM, SIGINT}) {
      sigaction(signal, nullptr, &after);
      QVERIFY(after.sa_handler == SIG_DFL);
    }
    sigaction(SIGHUP, nullptr, &after);
    QVERIFY(after.sa_handler == SIG_IGN);
  }
};

QTEST_MAIN(TerminationSignals)
#include "tst_termination_signals.moc"
