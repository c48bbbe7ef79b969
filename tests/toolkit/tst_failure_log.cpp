// A failure the program handles leaves one warning in its layer's category, with the system's
// reason; what goes well leaves nothing, and debug lines only show when asked for.
#include <QtTest>
#include <csignal>

#include "platform/file_copy.h"
#include "platform/log.h"
#include "platform/process.h"
#include "toolkit/qt_log.h"

namespace {
// One captured message: its severity, category and text, so that each row can compare all three.
struct Line {
  QtMsgType type;
  QString category;
  QString text;
};
// Shared by Keep and the test slots, and emptied by init before each test function and each data
// row.
QList<Line> lines;

// Only categories beginning with "orvellis." are kept, so messages from Qt itself never count.
// Kept messages are not passed on to any earlier handler.
void Keep(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (QString(context.category).startsWith("orvellis.")) lines.append({type, context.category, text});
}

// Runs program to its end: its exit code, or -1 when it did not start.
int Run(const QString& program, const QStringList& arguments) {
  TCommandLine line;
  for (const QString& word : arguments) line.AppendQuoted(word.toStdString());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  // The start failure returns -1. The missing-program row expects that, together with exactly one
  // warning.
  if (!CreateProcessA(program.toLocal8Bit().constData(), line, FALSE, 0, &startup, &child)) return -1;
  // The child is polled once a second with no overall limit, so a child that never ends holds the
  // test.
  while (WaitForSingleObject(child.hProcess, 1000) == WAIT_TIMEOUT) {
  }
  DWORD code = 0;
  // The killed-child row expects a signal death to read as 128 plus the signal number. On Linux,
  // where SIGUSR1 is 10, that is 138.
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return static_cast<int>(code);
}
}  // namespace

class FailureLog : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // Keep is installed last, so it is the handler in effect for every later message.
    InstallQtLog();
    qInstallMessageHandler(Keep);
  }
  void init() { lines.clear(); }

  void handledFailuresAreWarned_data() {
    QTest::addColumn<std::function<void()>>("fail");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("says");
    // The temporary folder starts empty, so the source file is missing.
    QTest::newRow("copy of a missing file") << std::function<void()>([] {
      QTemporaryDir folder;
      QVERIFY(!CopyFileA(qPrintable(folder.filePath("missing.wav")), qPrintable(folder.filePath("copy.wav")), FALSE));
    }) << "orvellis.platform"
                                            << "missing.wav to .*copy.wav: No such file or directory$";
    QTest::newRow("program that is not there") << std::function<void()>([] {
      QCOMPARE(Run("/nonexistent/lame", {}), -1);
    }) << "orvellis.platform"
                                               << "^Can't start /nonexistent/lame";
    QTest::newRow("child that failed") << std::function<void()>([] {
      QCOMPARE(Run("/bin/sh", {"-c", "exit 3"}), 3);
    }) << "orvellis.platform"
                                       << "exited with code 3$";
    QTest::newRow("child killed") << std::function<void()>([] {
      QCOMPARE(Run("/bin/sh", {"-c", "kill -USR1 $$"}), 128 + SIGUSR1);
    }) << "orvellis.platform"
                                  << "was ended by signal SIGUSR1$";
    QTest::newRow("sound layer") << std::function<void()>([] {
      LogFailure(LogLayer::kSound, EBUSY, "Can't open hw:9");
    }) << "orvellis.sound"
                                 << "^Can't open hw:9: Device or resource busy$";
  }
  void handledFailuresAreWarned() {
    QFETCH(std::function<void()>, fail);
    QFETCH(QString, category);
    QFETCH(QString, says);
    fail();
    // Exactly one: a failure that warned twice, or a second message from the same call, fails the
    // row.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].type, QtWarningMsg);
    QCOMPARE(lines[0].category, category);
    // On a mismatch the actual text is printed.
    QVERIFY2(QRegularExpression(says).match(lines[0].text).hasMatch(), qPrintable(lines[0].text));
  }

  void normalPathsSayNothing() {
    QTemporaryDir folder;
    QFile source(folder.filePath("take.wav"));
    QVERIFY(source.open(QIODevice::WriteOnly) && source.write("RIFF") == 4);
    source.close();
    QVERIFY(CopyFileA(qPrintable(source.fileName()), qPrintable(folder.filePath("copy.wav")), FALSE));
    QCOMPARE(Run("/bin/true", {}), 0);
    // With the default rules this debug line is expected to reach no handler;
    // debugLinesWhenAskedFor turns it on.
    LogDebug(LogLayer::kEngine, "a step");
    QVERIFY(lines.isEmpty());
  }

  void debugLinesWhenAskedFor() {
    // Debug output is enabled only around this one Run, and the rules are reset before checking,
    // so later tests see the usual rules.
    QLoggingCategory::setFilterRules("orvellis.*.debug=true");
    QCOMPARE(Run("/bin/true", {}), 0);
    QLoggingCategory::setFilterRules({});
    // A successful start leaves exactly one debug line and no warning.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].type, QtDebugMsg);
    QVERIFY2(lines[0].text.startsWith("Started /bin/true (pid "), qPrintable(lines[0].text));
  }
};

QTEST_GUILESS_MAIN(FailureLog)
#include "tst_failure_log.moc"
