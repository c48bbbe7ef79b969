// ctest-labels: threads
// test-encoder: stand-in
// The encoder job with our stand-in encoder, which runs the source file as a script: progress,
// warnings, exit codes, output written just before the end, an earlier MP3 file kept through
// failure, cancel and the application's end, an encoder that cannot start, its version.
#include <QtTest>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/lame_options.h"
#include "engine/encoder_process.h"
#include "forms/encode_to_mp3.h"
#include "forms/encoder_version_reader.h"
#include "forms/process_form.h"
#include "support/file_contents.h"
#include "support/modal_driver.h"
#include "support/process_runs.h"

namespace {
QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}

// What a job holds while it runs: pipe ends, the child's start channel and its process descriptor.
int JobDescriptors() {
  int count = 0;
  for (const QString& entry : Entries("/proc/self/fd")) {
    const QString target = QFile::symLinkTarget("/proc/self/fd/" + entry);
    count += target.contains("pipe:[") || target.contains("socket:[") || target.contains("[pidfd]");
  }
  return count;
}

// Threads of our own (the toolkit's threads carry no name of their own).
int PlainThreads() {
  int count = 0;
  for (const QString& task : Entries("/proc/self/task")) {
    QFile name("/proc/self/task/" + task + "/comm");
    count += name.open(QIODevice::ReadOnly) && name.readAll() == "QThread\n";
  }
  return count;
}

const std::string kOptions = BuildLameOptions(128, 1, 2);

void WriteFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(content);
}

// The name the encoder writes under before its file takes the destination's place: hidden,
// from the start of the destination's name, and no longer.
bool IsWrittenName(const QString& written, const QString& destinationName) {
  const QRegularExpressionMatch parts = QRegularExpression(R"(^\.(.*)~[A-Za-z0-9]{6}$)").match(written);
  return parts.hasMatch() && destinationName.startsWith(parts.captured(1)) &&
         written.toUtf8().size() <= destinationName.toUtf8().size();
}

// The files the encoder writes in, beside destinations named like Untitled0.mp3, before they
// take their place.
QStringList PartFiles(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(R"(^\..*~[A-Za-z0-9]{6}$)"));
}

// The process id of a program that writes "pid" and its id as the first line of path.
qint64 PidIn(const std::function<QString()>& path) {
  qint64 pid = 0;
  (void)QTest::qWaitFor(
      [&] {
        QFile file(path());
        if (file.open(QIODevice::ReadOnly)) {
          const QByteArray line = file.readLine();
          if (line.startsWith("pid ") && line.endsWith('\n')) pid = line.mid(4).trimmed().toLongLong();
        }
        return pid > 0;
      },
      10000);
  return pid;
}

// The running stand-in's process id, from the file it writes in beside the destination.
qint64 EncoderPid(const QString& destination) {
  return PidIn([&] {
    const QFileInfo info(destination);
    for (const QString& name : QDir(info.path()).entryList(QDir::Files | QDir::Hidden))
      if (IsWrittenName(name, info.fileName())) return info.path() + "/" + name;
    return QString();
  });
}

bool ProcessGone(qint64 pid) { return !ProcessRuns(static_cast<pid_t>(pid)); }

// Puts something else where the encoder is looked for, and the stand-in back afterwards.
class ReplacedEncoder {
 public:
  explicit ReplacedEncoder(const QByteArray& script) : path_(EncoderPath()), saved_(path_ + ".saved") {
    std::filesystem::rename(path_, saved_);
    if (script.isNull()) return;
    WriteFile(QString::fromStdString(path_), script);
  }
  void SetPermissions(QFile::Permissions permissions) {
    QFile::setPermissions(QString::fromStdString(path_), permissions);
  }
  ~ReplacedEncoder() {
    std::filesystem::remove(path_);
    std::filesystem::rename(saved_, path_);
  }

 private:
  std::string path_;
  std::string saved_;
};
}  // namespace

class EncodeJob : public QObject {
  Q_OBJECT
  QTemporaryDir folder_;
  QString source_;
  QString destination_;
  int descriptorsBefore_ = 0;
  int threadsBefore_ = 0;

  bool Run(const QStringList& script) {
    WriteFile(source_, script.join('\n').toUtf8() + '\n');
    return EncodeToMp3(source_.toStdString(), destination_.toStdString(), kOptions);
  }

  // Records each position the progress bar takes, with the status text shown at that moment.
  void RecordProgress(QList<int>& values, QStringList& texts) {
    QObject::connect(ProcessForm->PbrProcess, &QProgressBar::valueChanged, ProcessForm, [&values, &texts](int value) {
      values << value;
      texts << ProcessForm->LblStatusValue->text();
    });
  }

 private slots:
  void initTestCase() {
    source_ = folder_.filePath("source.wav");
    destination_ = folder_.filePath("destination.mp3");
    // A first job brings up whatever the toolkit keeps open for good (fonts, platform threads),
    // and has the encoder's version read once, in the background, while its dialog is up.
    ModalDriver driver;
    driver.OnNextDialog([](QWidget*) { QTRY_COMPARE(ProcessForm->LblLame->text(), QString("LAME version 0.1")); });
    QVERIFY(Run({"sleep 300"}));
  }
  void init() {
    QFile::remove(destination_);
    descriptorsBefore_ = JobDescriptors();
    threadsBefore_ = PlainThreads();
  }
  // Every path leaves no dialog, no handle and no reader thread behind.
  void cleanup() {
    QCOMPARE(ProcessForm, nullptr);
    QCOMPARE(PartFiles(folder_.path()), QStringList());
    QCOMPARE(JobDescriptors(), descriptorsBefore_);
    // A thread waited for is over, but the system may take a moment more to let it go.
    QTRY_COMPARE(PlainThreads(), threadsBefore_);
  }

  void commandLineText() {
    const TCommandLine line = EncoderCommandLine("/rec/Untitled3.wav", "/rec/Untitled3.mp3", kOptions);
    QCOMPARE(line.Text(), std::string(" -b 128 -m j  -h  \"/rec/Untitled3.wav\" \"/rec/Untitled3.mp3\""));
  }

  void argumentsReachTheEncoderWhole_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("blanks") << "my take 1";
    QTest::newRow("double quotes") << "say \"hi\" \"";
    QTest::newRow("backslashes") << "C:\\Rec\\x\\";
    QTest::newRow("letters beyond ASCII") << "Größe – 声音";
    QTest::newRow("shell characters") << "$HOME `id` *;|";
  }
  void argumentsReachTheEncoderWhole() {
    QFETCH(QString, name);
    QDir(folder_.path()).mkdir(name);
    const QString source = folder_.filePath(name + "/" + name + ".wav");
    const QString destination = folder_.filePath(name + "/" + name + ".mp3");
    WriteFile(source, "exit 0\n");
    ModalDriver driver;
    QVERIFY(EncodeToMp3(source.toStdString(), destination.toStdString(), kOptions));
    QStringList arguments = QString::fromUtf8(FileContents(destination)).split('\n', Qt::SkipEmptyParts);
    QVERIFY(arguments.takeFirst().startsWith("pid "));
    // It writes beside the destination, under a name of its own, which then takes the destination's place.
    const QString written = arguments.takeLast();
    QCOMPARE(QFileInfo(written).path(), QFileInfo(destination).path());
    QVERIFY2(IsWrittenName(QFileInfo(written).fileName(), QFileInfo(destination).fileName()), qPrintable(written));
    QCOMPARE(arguments, (QStringList{"-b", "128", "-m", "j", "-h", source}));
    QVERIFY(driver.messages.empty());
    QCOMPARE(PartFiles(folder_.filePath(name)), QStringList());
  }

  void dialogShowsTheJob() {
    ModalDriver driver;
    bool looked = false;
    driver.OnNextDialog([&](QWidget* dialog) {
      looked = true;
      QCOMPARE(dialog, static_cast<QWidget*>(ProcessForm));
      QCOMPARE(dialog->windowTitle(), QString("Encoding in progress"));
      QCOMPARE(dialog->size(), QSize(377, 169));
      QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
      QCOMPARE(ProcessForm->LblSourceTitle->text(), QString("Source file:"));
      QCOMPARE(ProcessForm->LblDestTitle->text(), QString("Destination file:"));
      QCOMPARE(ProcessForm->LblStatus->text(), QString("Status:"));
      QCOMPARE(ProcessForm->LblStatusValue->text(), QString("0%"));
      QCOMPARE(ProcessForm->BtnCancel->text(), QString("Cancel"));
      QCOMPARE(ProcessForm->BtnMin->text(), QString("Minimize"));
      QCOMPARE(ProcessForm->LblLame->text(), QString("LAME version 0.1"));  // known since the first job
      QCOMPARE(ProcessForm->MmoSourceFile->toPlainText(), source_);
      QCOMPARE(ProcessForm->MmoDestFile->toPlainText(), destination_);
      QVERIFY(ProcessForm->MmoSourceFile->isReadOnly());
      QCOMPARE(ProcessForm->PbrProcess->minimum(), 0);
      QCOMPARE(ProcessForm->PbrProcess->maximum(), 100);
      QCOMPARE(ProcessForm->PbrProcess->value(), 0);
      QCOMPARE(ProcessForm->PbrProcess->geometry(), QRect(8, 86, 359, 11));
      QCOMPARE(ProcessForm->MmoDestFile->geometry(), QRect(104, 36, 257, 27));
      QCOMPARE(ProcessForm->BtnCancel->geometry(), QRect(10, 134, 81, 25));
      QCOMPARE(ProcessForm->BtnMin->geometry(), QRect(110, 134, 79, 25));
      QCOMPARE(ProcessForm->LblLame->geometry(), QRect(8, 106, 359, 13));
      QCOMPARE(ProcessForm->LblStatusValue->pos(), QPoint(58, 68));
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ProcessForm->BtnCancel));
    });
    QVERIFY(Run({"sleep 400"}));
    QVERIFY(looked);
  }

  void progress_data() {
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<bool>("result");
    // The first output comes once the dialog is up and watched; the pauses keep pieces apart.
    QTest::newRow("percentages in order")
        << QStringList{"sleep 600", "err    1/9  ( 10%)|", "sleep 500", "err    5/9  ( 50%)|",
                       "sleep 500", "err    9/9  (100%)|", "sleep 500"}
        << QList<int>{10, 50, 100} << QStringList{" 10%", " 50%", "100%"} << false << true;
    QTest::newRow("standard output too") << QStringList{"sleep 600", "out frame (42%)|", "sleep 500"} << QList<int>{42}
                                         << QStringList{"42%"} << false << true;
    // A warning is told once the dialog has gone, but with a good MP3 file it is no failure: the
    // file is there.
    QTest::newRow("warning on the way") << QStringList{"sleep 600", "err frame ( 10%)|", "sleep 500",
                                                       "err Warning: clipping\\n", "sleep 500"}
                                        << QList<int>{10} << QStringList{" 10%"} << true << true;
    QTest::newRow("last output right before the end")
        << QStringList{"sleep 600", "err frame ( 10%)|", "sleep 500", "err Warning: late\\n frame (100%)|"}
        << QList<int>{10, 100} << QStringList{" 10%", "100%"} << true << true;
    QTest::newRow("a warning, then a failure: one box")
        << QStringList{"sleep 600", "err Warning: clipping\\n", "sleep 500", "exit 1"} << QList<int>{}
        << QStringList{} << true << false;
    // Exit code 0 is not enough: there must be an MP3 file, and not an empty one.
    QTest::newRow("success without a file") << QStringList{"remove"} << QList<int>{}
                                            << QStringList{} << true << false;
    QTest::newRow("success with an empty file") << QStringList{"empty"} << QList<int>{}
                                                << QStringList{} << true << false;
    QTest::newRow("failure exit code") << QStringList{"sleep 600", "err frame ( 10%)|", "sleep 500", "exit 2"}
                                       << QList<int>{10} << QStringList{" 10%"} << true << false;
    QTest::newRow("failure at once") << QStringList{"exit 255"} << QList<int>{} << QStringList{} << true << false;
  }
  void progress() {
    QFETCH(QStringList, script);
    QFETCH(bool, reported);
    QFETCH(bool, result);
    ModalDriver driver;
    QList<int> values;
    QStringList texts;
    driver.OnNextDialog([&](QWidget*) { RecordProgress(values, texts); });
    QCOMPARE(Run(script), result);
    QTEST(values, "values");
    QTEST(texts, "texts");
    QCOMPARE(driver.messages.size(), size_t(reported ? 1 : 0));
    if (reported) {
      QCOMPARE(driver.messages[0].text, QString("Error occurred in mp3 encoding..."));
      QCOMPARE(driver.messages[0].caption, QString("Error"));
      QCOMPARE(driver.messages[0].icon, QMessageBox::NoIcon);
    }
    // A file the encoder did not finish is not left as an MP3 file.
    QCOMPARE(QFile::exists(destination_), result);
  }

  void cancel_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("wrapped");  // the encoder behind a wrapper script, as some install it
    QTest::newRow("Cancel button") << "button" << false;
    QTest::newRow("Esc key") << "escape" << false;
    QTest::newRow("close box") << "close" << false;
    QTest::newRow("Cancel button, the encoder behind a wrapper script") << "button" << true;
  }
  void cancel() {
    QFETCH(QString, how);
    QFETCH(bool, wrapped);
    std::unique_ptr<ReplacedEncoder> wrapper;
    if (wrapped) {
      wrapper = std::make_unique<ReplacedEncoder>("#!/bin/sh\n\"" + QByteArray::fromStdString(EncoderPath()) +
                                                  ".saved\" \"$@\"\n");
      wrapper->SetPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    ModalDriver driver;
    qint64 pid = 0;
    driver.OnNextDialog([&](QWidget* dialog) {
      pid = EncoderPid(destination_);
      if (how == "button")
        ProcessForm->BtnCancel->click();
      else if (how == "escape")
        QTest::keyClick(dialog, Qt::Key_Escape);
      else
        dialog->close();
    });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!Run({"err frame ( 1%)|", "sleep 60000"}));
    QVERIFY(clock.elapsed() < 20000);
    QVERIFY(pid > 0);
    QTRY_VERIFY(ProcessGone(pid));
    QVERIFY(!QFile::exists(destination_));
    QVERIFY(driver.messages.empty());
  }

  // An MP3 file already at the destination is replaced only by a finished one: a failure, a
  // cancel or the application's end leave it byte for byte, with its permissions.
  void earlierFileStaysUnlessReplaced_data() {
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("end");  // how the dialog ends: "" by itself, "cancel", "quit"
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("reported");
    QTest::newRow("encoder succeeds") << QStringList{"sleep 300"} << "" << true << false;
    QTest::newRow("encoder fails") << QStringList{"err frame ( 10%)|", "exit 1"} << "" << false << true;
    QTest::newRow("encoder writes nothing") << QStringList{"empty"} << "" << false << true;
    QTest::newRow("cancelled") << QStringList{"sleep 60000"} << "cancel" << false << false;
    // What the main window's end does (a signal, the window closed): every event loop is told to end.
    QTest::newRow("application ending") << QStringList{"err frame ( 1%)|", "sleep 60000"} << "quit" << false << false;
  }
  void earlierFileStaysUnlessReplaced() {
    QFETCH(QStringList, script);
    QFETCH(QString, end);
    QFETCH(bool, replaced);
    static const char kEarlier[] = "ID3\x03\0\0\0\0\0\0an earlier MP3 file\0\xff\xfb";
    const QByteArray earlier(kEarlier, sizeof kEarlier - 1);
    WriteFile(destination_, earlier);
    QVERIFY(QFile::setPermissions(destination_, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QFile::Permissions permissions = QFile::permissions(destination_);

    ModalDriver driver;
    qint64 pid = 0;
    if (!end.isEmpty()) driver.OnNextDialog([&](QWidget*) {
      pid = EncoderPid(destination_);
      if (end == "cancel")
        ProcessForm->BtnCancel->click();
      else
        QCoreApplication::exit(0);
    });
    bool result = !replaced;
    QElapsedTimer clock;
    clock.start();
    if (end == "quit") {
      // Inside the application's own loop, as the program runs a job, and ended as it ends.
      QTimer::singleShot(0, [&] { result = Run(script); });
      QCOMPARE(QCoreApplication::exec(), 0);
      QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    } else {
      result = Run(script);
    }

    QCOMPARE(result, replaced);
    if (replaced)
      QVERIFY(FileContents(destination_).startsWith("pid "));
    else
      QCOMPARE(FileContents(destination_), earlier);
    QCOMPARE(QFile::permissions(destination_), permissions);
    if (!end.isEmpty()) {
      QVERIFY(pid > 0);
      QVERIFY(ProcessGone(pid));
    }
    QTEST(driver.messages.size() == 1, "reported");
    if (!driver.messages.empty())
      QCOMPARE(driver.messages[0].text, QString("Error occurred in mp3 encoding..."));
  }

  // A destination that is a link is written where it points; the link stays.
  void linkedDestinationReplacedWhereItPoints() {
    const QString target = folder_.filePath("target.mp3");
    WriteFile(target, "earlier");
    QVERIFY(QFile::link(target, destination_));
    ModalDriver driver;
    QVERIFY(Run({"exit 0"}));
    QVERIFY(QFileInfo(destination_).isSymLink());
    QVERIFY(FileContents(target).startsWith("pid "));
    QFile::remove(target);
  }

  void destinationThatCannotBeMade_data() {
    QTest::addColumn<QString>("destination");
    // Shown as it is: the markup in the name neither renders nor hides the rest of the message.
    QTest::newRow("folder missing") << "<h1><font color=red>saved OK</font></h1><!--/x.mp3";
    QTest::newRow("a folder in its place") << "folder.mp3";
  }
  void destinationThatCannotBeMade() {
    QFETCH(QString, destination);
    QVERIFY(QDir(folder_.path()).mkdir("folder.mp3"));
    const QString path = folder_.filePath(destination);
    WriteFile(source_, "exit 0\n");
    ModalDriver driver;
    QVERIFY(!EncodeToMp3(source_.toStdString(), path.toStdString(), kOptions));
    QCOMPARE(driver.messages.size(), size_t(1));
    QCOMPARE(driver.messages[0].text, "Can't create the MP3 file " + path + ".");
    QCOMPARE(driver.messages[0].caption, QString("Error"));
    QCOMPARE(driver.messages[0].textFormat, Qt::PlainText);
    QCOMPARE(driver.unansweredDialogs(), 0);  // no progress dialog: the encoder never started
    QVERIFY(QFileInfo(folder_.filePath("folder.mp3")).isDir());
    QDir(folder_.filePath("folder.mp3")).removeRecursively();
  }

  // The version line is asked for in the background: the window never waits for the encoder.
  void versionIsAskedWithoutWaiting_data() {
    QTest::addColumn<QByteArray>("script");  // null: no encoder there
    QTest::addColumn<QString>("output");
    QTest::newRow("answers") << QByteArray("#!/bin/sh\necho \"LAME 64bits version 3.100 (http://lame.sf.net)\"\n")
                             << "LAME 64bits version 3.100 (http://lame.sf.net)\n";
    QTest::newRow("never answers") << QByteArray("#!/bin/sh\necho \"pid $$\" > \"$0.pid\"\nexec sleep 60\n") << "";
    QTest::newRow("missing") << QByteArray() << "";
  }
  void versionIsAskedWithoutWaiting() {
    QFETCH(QByteArray, script);
    const QString encoder = folder_.filePath("version-encoder");
    if (!script.isNull()) {
      WriteFile(encoder, script);
      QFile::setPermissions(encoder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    std::optional<std::string> arrived;
    QElapsedTimer clock;
    clock.start();
    new EncoderVersionReader(
        encoder.toStdString(), [&](const std::string& output) { arrived = output; }, this);
    QVERIFY(clock.elapsed() < 500);
    QVERIFY(!arrived);
    QTRY_VERIFY_WITH_TIMEOUT(arrived.has_value(), 10000);
    QTEST(QString::fromStdString(*arrived), "output");
    QTRY_VERIFY(findChildren<EncoderVersionReader*>().isEmpty());  // gone by itself, its child with it
    if (QFile::exists(encoder + ".pid")) QVERIFY(ProcessGone(PidIn([&] { return encoder + ".pid"; })));
    QFile::remove(encoder);
    QFile::remove(encoder + ".pid");
  }

  void minimizeKeepsTheJobGoing() {
    ModalDriver driver;
    bool minimized = false;
    driver.OnNextDialog([&](QWidget* dialog) {
      ProcessForm->BtnMin->click();
      minimized = dialog->isMinimized();
    });
    QVERIFY(Run({"sleep 400", "err frame (100%)|", "sleep 200"}));
    QVERIFY(minimized);
    QVERIFY(driver.messages.empty());
  }

  void encoderThatCannotStart_data() {
    QTest::addColumn<QByteArray>("replacement");  // null: nothing there
    QTest::addColumn<bool>("executable");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("not executable") << QByteArray("#!/bin/sh\nexit 0\n") << false;
    QTest::newRow("cannot be run") << QByteArray("#!/nonexistent/interpreter\n") << true;
  }
  void encoderThatCannotStart() {
    QFETCH(QByteArray, replacement);
    QFETCH(bool, executable);
    ModalDriver driver;
    bool result = true;
    {
      const QByteArray path = qgetenv("PATH");
      qputenv("PATH", QFile::encodeName(folder_.path()));  // no encoder on PATH to fall back on
      ReplacedEncoder encoder(replacement);
      encoder.SetPermissions(QFile::ReadOwner | QFile::WriteOwner |
                             (executable ? QFile::ExeOwner : QFile::Permissions()));
      result = Run({"exit 0"});
      qputenv("PATH", path);
    }
    QVERIFY(!result);
    QCOMPARE(driver.messages.size(), size_t(1));
    QCOMPARE(driver.messages[0].text, QString::fromStdString("Can't start the MP3 encoder " + EncoderPath() + "."));
    QCOMPARE(driver.messages[0].caption, QString("Error"));
    QCOMPARE(driver.messages[0].icon, QMessageBox::NoIcon);
    QCOMPARE(driver.unansweredDialogs(), 0);
    QVERIFY(!QFile::exists(destination_));
  }
};

QTEST_MAIN(EncodeJob)
#include "tst_encode_job.moc"
