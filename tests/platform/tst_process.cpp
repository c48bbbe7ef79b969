// Child processes and pipes on POSIX: suspended start, words handed whole, one pipe for both
// output streams, exit codes, termination, programs that cannot start, no descriptor left open.
#include <QtTest>
#include <csignal>

#include "platform/process.h"
#include "support/process_runs.h"

namespace {
// Counts the entries of /proc/self/fd, this process's open descriptors; init and cleanup compare
// the count, so a test that leaves a pipe or process handle open fails.
int OpenDescriptors() { return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size()); }

// "/bin/sh -c script sh word..." so that the script sees the words as "$@".
TCommandLine ShellLine(const std::string& script, const QStringList& words = {}) {
  // Builds " -c script sh word...", with the program path given to CreateProcessA separately; "sh"
  // fills $0, so the first word is $1 and all words reach "$@".
  TCommandLine line;
  line.Append(" -c ");
  line.AppendQuoted(script);
  line.Append(" sh");
  for (const QString& word : words) {
    line.Append(" ");
    // Each word is quoted on its own; wordsReachTheChildWhole checks that blanks, quotes,
    // backslashes and shell characters arrive unchanged, one argument per word.
    line.AppendQuoted(word.toStdString());
  }
  return line;
}

// A shell child whose standard output and error go into one pipe.
struct Child {
  // Output peeks first and reads only what is waiting, so it returns at once when nothing is there
  // instead of waiting for more.
  HANDLE readPipe = nullptr;
  HANDLE writePipe = nullptr;
  PROCESS_INFORMATION info{};
  bool created = false;

  // inheritable goes into the pipe's attributes; with FALSE the child's output never reaches
  // readPipe, yet the child still exits with 0.
  Child(const TCommandLine& line, DWORD flags, BOOL inheritable = TRUE) {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, inheritable};
    // When the pipe cannot be made, created stays false and every handle stays null, which the
    // destructor skips.
    if (!CreatePipe(&readPipe, &writePipe, &attributes, 0)) return;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // Standard input stays this process's own; output and error share one write end, so their
    // bytes arrive in the order written.
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writePipe;
    startup.hStdError = writePipe;
    // flags is 0 or CREATE_SUSPENDED; created is false when the program cannot be started.
    created = CreateProcessA("/bin/sh", line, TRUE, flags, &startup, &info);
  }
  // A test that closes one of these handles itself sets it to nullptr afterwards, so that it is
  // not closed a second time here.
  ~Child() {
    for (HANDLE handle : {info.hProcess, info.hThread, readPipe, writePipe})
      if (handle) CloseHandle(handle);
  }
  // True only if the child ends within ten seconds.
  bool WaitForEnd() { return WaitForSingleObject(info.hProcess, 10000) == WAIT_OBJECT_0; }
  QByteArray Output() {
    DWORD waiting = 0;
    // A failed peek and an empty pipe both give an empty array.
    if (!PeekNamedPipe(readPipe, &waiting) || waiting == 0) return {};
    QByteArray bytes(static_cast<int>(waiting), '\0');
    DWORD read = 0;
    if (!ReadFile(readPipe, bytes.data(), waiting, &read)) return {};
    // Keeps only the bytes actually read, which may be fewer than were peeked.
    return bytes.left(static_cast<int>(read));
  }
  DWORD ExitCode() {
    // 0xDEAD is what comes back when the exit code cannot be fetched.
    DWORD code = 0xDEAD;
    return GetExitCodeProcess(info.hProcess, &code) ? code : 0xDEAD;
  }
};
}  // namespace

class Process : public QObject {
  Q_OBJECT
  int descriptorsBefore_ = 0;
  QTemporaryDir folder_;

 private slots:
  void init() { descriptorsBefore_ = OpenDescriptors(); }
  void cleanup() { QCOMPARE(OpenDescriptors(), descriptorsBefore_); }

  void commandLine_data() {
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("quoted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    // The options text keeps its double blanks in Text, but Words drops the empty pieces; the
    // quoted path stays one word.
    QTest::newRow("option text with double blanks")
        << " -b 128 -m j  -h "
        << "/a b/x.wav"
        << " -b 128 -m j  -h \"/a b/x.wav\"" << QStringList{"-b", "128", "-m", "j", "-h", "/a b/x.wav"};
    // Inner quotes and a trailing backslash are wrapped but not escaped in Text, yet Words still
    // gives back the original string as one word.
    QTest::newRow("quotes inside are not escaped") << "-x "
                                                   << "say \"hi\"\\"
                                                   << "-x \"say \"hi\"\\\"" << QStringList{"-x", "say \"hi\"\\"};
    // An empty quoted word is written as "" and still counts as one word.
    QTest::newRow("empty word") << ""
                                << ""
                                << "\"\"" << QStringList{""};
  }
  void commandLine() {
    QFETCH(QString, options);
    QFETCH(QString, quoted);
    TCommandLine line;
    line.Append(options.toStdString());
    line.AppendQuoted(quoted.toStdString());
    QTEST(QString::fromStdString(line.Text()), "text");
    QStringList words;
    for (const std::string& word : line.Words()) words << QString::fromStdString(word);
    QTEST(words, "words");
  }

  void wordsReachTheChildWhole_data() {
    QTest::addColumn<QStringList>("words");
    QTest::newRow("plain") << QStringList{"one", "two"};
    QTest::newRow("blanks") << QStringList{"a b", "  c  "};
    QTest::newRow("double quotes") << QStringList{"\"", "x\" \"y", "\"quoted\""};
    QTest::newRow("backslashes") << QStringList{"\\", "a\\\"b", "C:\\Rec\\"};
    QTest::newRow("letters beyond ASCII") << QStringList{"Übung – Größe", "声音.wav"};
    // The script expands only "$w" in quotes, so these characters arrive literally.
    QTest::newRow("shell characters stay plain") << QStringList{"$HOME", "`x`", "*", "a;b|c"};
    QTest::newRow("empty") << QStringList{""};
  }
  void wordsReachTheChildWhole() {
    QFETCH(QStringList, words);
    // Brackets around each argument make a lost, split or merged word show in the output.
    Child child(ShellLine("for w in \"$@\"; do printf '[%s]' \"$w\"; done", words), 0);
    QVERIFY(child.created);
    QVERIFY(child.WaitForEnd());
    QString expected;
    for (const QString& word : words) expected += "[" + word + "]";
    QCOMPARE(QString::fromUtf8(child.Output()), expected);
    QCOMPARE(child.ExitCode(), DWORD(0));
  }

  void suspendedChildWaitsForResume() {
    const QString mark = folder_.filePath("ran");
    Child child(ShellLine("printf ran; : > \"$1\"", {mark}), CREATE_SUSPENDED);
    QVERIFY(child.created);
    // Suspended, the child neither ends nor runs its script within 300 ms: no mark file, and its
    // exit code reads STILL_ACTIVE.
    QCOMPARE(WaitForSingleObject(child.info.hProcess, 300), WAIT_TIMEOUT);
    QVERIFY(!QFile::exists(mark));
    QCOMPARE(child.ExitCode(), STILL_ACTIVE);
    // ResumeThread returns the previous suspend count: 1 on the first resume, 0 once the thread
    // already runs.
    QCOMPARE(ResumeThread(child.info.hThread), DWORD(1));
    QVERIFY(child.WaitForEnd());
    QVERIFY(QFile::exists(mark));
    QCOMPARE(child.Output(), QByteArray("ran"));
    QCOMPARE(ResumeThread(child.info.hThread), DWORD(0));
  }

  void closingAnUnresumedThreadEndsTheChild() {
    const QString mark = folder_.filePath("never");
    Child child(ShellLine(": > \"$1\"", {mark}), CREATE_SUSPENDED);
    QVERIFY(child.created);
    // Closing the thread handle before any resume ends the child without running its script, and
    // it reports 127.
    QVERIFY(CloseHandle(child.info.hThread));
    child.info.hThread = nullptr;
    QVERIFY(child.WaitForEnd());
    QVERIFY(!QFile::exists(mark));
    QCOMPARE(child.ExitCode(), DWORD(127));
  }

  void bothStreamsShareThePipe() {
    Child child(ShellLine("printf out; printf err >&2; printf more"), 0);
    QVERIFY(child.WaitForEnd());
    DWORD waiting = 0;
    QVERIFY(PeekNamedPipe(child.readPipe, &waiting));
    // All ten bytes, "out", "err" and "more", wait in the one pipe; reading them empties it.
    QCOMPARE(waiting, DWORD(10));
    QCOMPARE(child.Output(), QByteArray("outerrmore"));
    QVERIFY(PeekNamedPipe(child.readPipe, &waiting));
    QCOMPARE(waiting, DWORD(0));
  }

  void uninheritablePipeIsNotHandedOn() {
    Child child(ShellLine("printf lost"), 0, FALSE);
    QVERIFY(child.created);
    QVERIFY(child.WaitForEnd());
    QCOMPARE(child.Output(), QByteArray());
    QCOMPARE(child.ExitCode(), DWORD(0));
  }

  void exitCode_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<uint>("code");
    QTest::newRow("success") << "exit 0" << 0u;
    QTest::newRow("failure") << "exit 3" << 3u;
    QTest::newRow("largest") << "exit 255" << 255u;
    // The shell's exit code for death by SIGTERM is 128 plus the signal number.
    QTest::newRow("ended by a signal") << "kill -TERM $$" << uint(128 + SIGTERM);
  }
  void exitCode() {
    QFETCH(QString, script);
    Child child(ShellLine(script.toStdString()), 0);
    QVERIFY(child.WaitForEnd());
    QTEST(uint(child.ExitCode()), "code");
    // Terminating a child that has already ended fails.
    QVERIFY(!TerminateProcess(child.info.hProcess, 9));
  }

  void terminateEndsAndCollectsTheChild() {
    Child child(ShellLine("printf started; exec sleep 30"), 0);
    QVERIFY(child.created);
    QByteArray output;
    // QTRY_COMPARE retries, appending each new chunk, until "started" is complete, so the child is
    // running before it is terminated.
    QTRY_COMPARE((output += child.Output()), QByteArray("started"));
    QCOMPARE(WaitForSingleObject(child.info.hProcess, 0), WAIT_TIMEOUT);
    // The code passed to TerminateProcess becomes the exit code, and the process counts as ended
    // with no further wait.
    QVERIFY(TerminateProcess(child.info.hProcess, 7));
    QCOMPARE(WaitForSingleObject(child.info.hProcess, 0), WAIT_OBJECT_0);
    QCOMPARE(child.ExitCode(), DWORD(7));
    // Collected: no process is left under that number, not even a zombie.
    QCOMPARE(::kill(static_cast<pid_t>(child.info.dwProcessId), 0), -1);
    QCOMPARE(errno, ESRCH);
    // A second termination fails and leaves the first exit code in place.
    QVERIFY(!TerminateProcess(child.info.hProcess, 8));
    QCOMPARE(child.ExitCode(), DWORD(7));
  }

  // An encoder behind a wrapper script: the script waits on the program it started, and both go.
  void terminateEndsWhatTheChildStarted() {
    // $! is the background sleep's process number; echo ends it with a newline, which the retry
    // waits for before parsing.
    Child child(ShellLine("sleep 30 & echo $!; wait"), 0);
    QVERIFY(child.created);
    QByteArray output;
    QTRY_VERIFY((output += child.Output()).endsWith('\n'));
    const pid_t started = output.trimmed().toInt();
    QVERIFY(ProcessRuns(started));
    QVERIFY(TerminateProcess(child.info.hProcess, 7));
    // Ending the shell must also end the sleep it started; polling waits until that sleep no
    // longer runs.
    QTRY_VERIFY(!ProcessRuns(started));
  }

  void programThatCannotStart_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");  // empty: no such file
    QTest::newRow("missing") << "missing" << QByteArray();
    QTest::newRow("not executable") << "plain" << QByteArray("#!/bin/sh\n");
    // "." is the temporary folder itself, which exists but is not a program.
    QTest::newRow("a folder") << "." << QByteArray();
  }
  void programThatCannotStart() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString path = folder_.filePath(name);
    // Only the "not executable" row writes a file, and it gets no execute permission.
    if (!content.isEmpty()) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(content);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Start fails at once, even when suspended, and no process or thread handle is returned.
    QVERIFY(!CreateProcessA(path.toUtf8().constData(), TCommandLine(), TRUE, CREATE_SUSPENDED, &startup, &info));
    QVERIFY(!info.hProcess);
    QVERIFY(!info.hThread);
  }

  // The file looks runnable but exec fails: known only once the child is let run.
  void programWhoseExecFails() {
    const QString path = folder_.filePath("broken");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/nonexistent/interpreter\n");
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Without suspension the failed exec is reported by CreateProcessA itself, and no handle is
    // given.
    QVERIFY(!CreateProcessA(path.toUtf8().constData(), TCommandLine(), TRUE, 0, &startup, &info));
    QVERIFY(!info.hProcess);

    // Suspended, the start succeeds and the failure shows only on resume: ResumeThread returns -1
    // and the child ends with 127.
    QVERIFY(CreateProcessA(path.toUtf8().constData(), TCommandLine(), TRUE, CREATE_SUSPENDED, &startup, &info));
    QCOMPARE(ResumeThread(info.hThread), static_cast<DWORD>(-1));
    QCOMPARE(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    QVERIFY(GetExitCodeProcess(info.hProcess, &code));
    QCOMPARE(code, DWORD(127));
    // Handles from a direct CreateProcessA call are closed here, or cleanup would count them as
    // left open.
    QVERIFY(CloseHandle(info.hThread));
    QVERIFY(CloseHandle(info.hProcess));
  }

  void standardHandlesStayOpen() {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    QVERIFY(error);
    // Closing a standard handle fails and leaves it unchanged; output and error are distinct
    // handles, and 0 names no standard handle.
    QVERIFY(!CloseHandle(error));
    QCOMPARE(GetStdHandle(STD_ERROR_HANDLE), error);
    QVERIFY(GetStdHandle(STD_OUTPUT_HANDLE) != error);
    QVERIFY(!GetStdHandle(0));
  }
};

QTEST_MAIN(Process)
#include "tst_process.moc"
