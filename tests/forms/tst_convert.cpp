// ctest-labels: threads
// The three conversion commands with the real encoder; sox makes the WAV files and mpg123 reads
// the MP3 files back.
#include <QScopeGuard>
#include <QtTest>
#include <memory>

#include "core/format_time.h"
#include "forms/form_main.h"
#include "forms/process_form.h"
#include "forms/track_list_row.h"
#include "sound/sndfile_wave_check.h"
#include "virtual_card/virtual_sound_card.h"
#include "support/file_contents.h"
#include "support/modal_driver.h"

namespace {
bool MakeWav(const QString& path, const QString& seconds) {
  return QProcess::execute("sox",
                           {"-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", seconds, "sine", "440"}) == 0;
}

// Sample frames in a WAV file, or in an MP3 file as mpg123 decodes it (without the encoder's
// padding, which the file's own header tells).
qint64 Frames(const QString& path) {
  QString wav = path;
  if (path.endsWith(".mp3")) {
    wav = path + ".decoded.wav";
    if (QProcess::execute("mpg123", {"-q", "-w", wav, path}) != 0) return -1;
  }
  QProcess soxi;
  soxi.start("soxi", {"-s", wav});
  if (!soxi.waitForFinished() || soxi.exitCode() != 0) return -1;
  return soxi.readAllStandardOutput().trimmed().toLongLong();
}

struct Row {
  QString caption, duration, name, folder;
  bool operator==(const Row&) const = default;
};

Row RowAt(const QTreeWidget& list, int index) {
  const QTreeWidgetItem* item = list.topLevelItem(index);
  if (!item) return {};
  return {item->text(0), item->text(1), item->text(2), item->text(3)};
}

char* toString(const Row& row) {
  return QTest::toString(QStringList{row.caption, row.duration, row.name, row.folder}.join(" | "));
}
}  // namespace

class Convert : public QObject {
  Q_OBJECT
  QTemporaryDir temporary_;
  QString folder_;        // ends in '/'; blanks, quotes and letters beyond ASCII on the way to the encoder
  QString dialogFolder_;  // a name typed into a file dialog cannot hold double quotes
  std::unique_ptr<VirtualSoundCard> card_;
  std::unique_ptr<TFormMain> form_;
  SndfileWaveCheck waveFileCheck_;  // the product's, which Wav to Mp3 asks first

  QString Path(const QString& name) const { return folder_ + name; }

  QTreeWidgetItem* AddRow(const QString& caption, const QString& name) {
    return AppendTrackRow(form_->LvwSoundFile, caption.toStdString(), "00:00:0" + caption.toStdString(),
                          Path(name).toStdString());
  }

 private slots:
  void initTestCase() {
    InstallWaveFileCheckDriver(&waveFileCheck_);
    folder_ = temporary_.path() + "/Rec \"take\" Größe/";
    dialogFolder_ = temporary_.path() + "/Rec Größe/";
    QVERIFY(QDir().mkpath(folder_));
    QVERIFY(QDir().mkpath(dialogFolder_));
  }
  void init() {
    card_ = std::make_unique<VirtualSoundCard>();
    card_->AddDevice("Card", 0xFFFFF);
    form_ = std::make_unique<TFormMain>();
    FormMain = form_.get();
    form_->DoCreate();
  }
  void cleanup() {
    QCOMPARE(ProcessForm, nullptr);
    FormMain = nullptr;
    form_.reset();
    card_.reset();
    for (const QString& folder : {folder_, dialogFolder_})
      for (const QString& name : QDir(folder).entryList(QDir::Files)) QFile::remove(folder + name);
  }

  void convertSelectedRecording_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("selected");
    QTest::newRow("the only row") << 1 << 0;
    QTest::newRow("a row with one after it") << 3 << 1;
  }
  void convertSelectedRecording() {
    QFETCH(int, rows);
    QFETCH(int, selected);
    for (int i = 0; i < rows; ++i) AddRow(QString::number(i + 2), QString("Untitled%1.wav").arg(i + 2));
    const QString caption = QString::number(selected + 2);
    const QString wav = Path("Untitled" + caption + ".wav");
    QVERIFY(MakeWav(wav, "1.7"));
    form_->LvwSoundFile->topLevelItem(selected)->setSelected(true);
    const Row source = RowAt(*form_->LvwSoundFile, selected);
    const Row following = RowAt(*form_->LvwSoundFile, selected + 1);

    ModalDriver driver;
    QString versionLabel;
    driver.OnNextDialog([&](QWidget*) {
      // Asked for in the background when the first dialog opens, and shown when it comes.
      QTRY_VERIFY(ProcessForm->LblLame->text() != "LAME version");
      versionLabel = ProcessForm->LblLame->text();
    });
    form_->TbnConvert->click();

    QVERIFY(driver.messages.empty());
    QCOMPARE(form_->LvwSoundFile->topLevelItemCount(), rows + 1);
    QCOMPARE(RowAt(*form_->LvwSoundFile, selected), source);
    QCOMPARE(RowAt(*form_->LvwSoundFile, selected + 1),
             (Row{caption, source.duration, "Untitled" + caption + ".mp3", folder_}));
    QCOMPARE(RowAt(*form_->LvwSoundFile, selected + 2), following);
    const qint64 wavFrames = Frames(wav);
    QCOMPARE(wavFrames, qint64(74970));
    QVERIFY2(qAbs(Frames(Path("Untitled" + caption + ".mp3")) - wavFrames) <= 1152, "length differs by over a frame");
    // The installed encoder's own version, and its web address, which it prints.
    QVERIFY2(QRegularExpression(R"(^LAME version \d+\.\d+\S* \(\S+://\S+\)$)").match(versionLabel).hasMatch(),
             qPrintable(versionLabel));
  }

  void convertRefused_data() {
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing selected") << false << "You should select a sound file in the list first.";
    QTest::newRow("an MP3 row") << true << "This file is already an MP3 file.";
  }
  void convertRefused() {
    QFETCH(bool, select);
    AddRow("1", "Untitled1.wav");
    QTreeWidgetItem* mp3 = AddRow("1", "Untitled1.mp3");
    QFile(Path("Untitled1.mp3")).open(QIODevice::WriteOnly);
    mp3->setSelected(select);
    ModalDriver driver;
    form_->TbnConvert->click();
    QCOMPARE(driver.messages.size(), size_t(1));
    QTEST(driver.messages[0].text, "message");
    QCOMPARE(driver.messages[0].caption, QString("Error"));
    QCOMPARE(driver.messages[0].icon, QMessageBox::Information);
    QCOMPARE(driver.unansweredDialogs(), 0);
    QCOMPARE(form_->LvwSoundFile->topLevelItemCount(), 2);
    QCOMPARE(QFileInfo(Path("Untitled1.mp3")).size(), 0);
  }

  // The encoder fails (its source is gone): reported, and no row for a file that was not made.
  void failedConversionAddsNoRow() {
    AddRow("5", "Untitled5.wav")->setSelected(true);
    ModalDriver driver;
    form_->TbnConvert->click();
    QCOMPARE(driver.messages.size(), size_t(1));
    QCOMPARE(driver.messages[0].text, QString("Error occurred in mp3 encoding..."));
    QCOMPARE(driver.messages[0].caption, QString("Error"));
    QCOMPARE(form_->LvwSoundFile->topLevelItemCount(), 1);
    QVERIFY(!QFile::exists(Path("Untitled5.mp3")));
  }

  // Converted once, its WAV file moved away, converted again: the encoder fails, and the MP3 file
  // the list already shows stays as it was.
  void failedConversionKeepsTheEarlierMp3() {
    const QString wav = Path("Untitled6.wav");
    const QString mp3 = Path("Untitled6.mp3");
    QVERIFY(MakeWav(wav, "0.8"));
    AddRow("6", "Untitled6.wav")->setSelected(true);
    ModalDriver driver;
    form_->TbnConvert->click();
    QCOMPARE(form_->LvwSoundFile->topLevelItemCount(), 2);
    QFile converted(mp3);
    QVERIFY(converted.open(QIODevice::ReadOnly));
    const QByteArray earlier = converted.readAll();
    converted.close();
    QVERIFY(QFile::rename(wav, Path("moved.wav")));

    form_->LvwSoundFile->topLevelItem(0)->setSelected(true);
    form_->TbnConvert->click();
    QCOMPARE(driver.messages.size(), size_t(1));
    QCOMPARE(driver.messages[0].text, QString("Error occurred in mp3 encoding..."));
    QCOMPARE(form_->LvwSoundFile->topLevelItemCount(), 2);
    QVERIFY(converted.open(QIODevice::ReadOnly));
    QCOMPARE(converted.readAll(), earlier);
    const QStringList files = QDir(folder_).entryList(QDir::Files);
    QCOMPARE(QSet<QString>(files.begin(), files.end()), (QSet<QString>{"Untitled6.mp3", "moved.wav"}));
  }

  // The encoder warns (a high-pass filter it cannot apply) and still makes its file: told, and
  // the row is there.
  void warningKeepsTheRow() {
    QVERIFY(MakeWav(Path("Untitled7.wav"), "0.5"));
    AddRow("7", "Untitled7.wav")->setSelected(true);
    // Options the encoder takes from its environment, ahead of ours.
    qputenv("LAMEOPT", "--highpass 0.001");
    const auto restore = qScopeGuard([] { qunsetenv("LAMEOPT"); });
    ModalDriver driver;
    form_->TbnConvert->click();
    QCOMPARE(driver.messages.size(), size_t(1));
    QCOMPARE(driver.messages[0].text, QString("Error occurred in mp3 encoding..."));
    QCOMPARE(driver.messages[0].caption, QString("Error"));
    QCOMPARE(driver.messages[0].icon, QMessageBox::NoIcon);
    QCOMPARE(form_->LvwSoundFile->topLevelItemCount(), 2);
    QCOMPARE(RowAt(*form_->LvwSoundFile, 1).name, QString("Untitled7.mp3"));
    QVERIFY(Frames(Path("Untitled7.mp3")) > 0);
  }

  void waveToMp3() {
    const QString wav = dialogFolder_ + "any.wav";
    QVERIFY(MakeWav(wav, "0.9"));
    AddRow("0", "Untitled0.wav");
    ModalDriver driver;
    driver.OnNextDialog(ModalDriver::ChooseFile(wav));
    driver.OnNextDialog(ModalDriver::ChooseFile(dialogFolder_ + "chosen"));  // the extension comes by default
    driver.OnNextDialog([](QWidget*) {});                                    // the progress dialog
    form_->TbnWaveToMp3->click();
    QVERIFY(driver.messages.empty());
    QVERIFY2(qAbs(Frames(dialogFolder_ + "chosen.mp3") - Frames(wav)) <= 1152, "length differs by over a frame");
    QCOMPARE(form_->LvwSoundFile->topLevelItemCount(), 1);
    QCOMPARE(driver.unansweredDialogs(), 0);
  }

  void waveToMp3RefusesWhatIsNoPcmWave_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("garbage") << "garbage" << "It is no sound file of any kind known.";
    QTest::newRow("empty") << "empty" << "It is empty.";
    QTest::newRow("cut short in its header") << "truncated" << "";
    QTest::newRow("an MP3 file named .wav") << "mp3" << "It is a sound file of another kind.";
    QTest::newRow("a WAV file of float samples") << "float" << "Its sound is stored in a form other than PCM.";
    QTest::newRow("a WAV file without sound") << "silent" << "It holds no sound.";
  }
  // A file the encoder would take for raw sound, and "convert" into an MP3 file of noise, is
  // refused at once with the reason, before a destination is asked for; no MP3 file is made.
  void waveToMp3RefusesWhatIsNoPcmWave() {
    QFETCH(QString, kind);
    QFETCH(QString, why);
    const QString chosen = dialogFolder_ + "chosen.wav";
    const QString wav = dialogFolder_ + "made.wav";
    QVERIFY(MakeWav(wav, "0.5"));
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::WriteOnly));
    if (kind == "garbage") file.write(QByteArray(5000, '\x5a'));
    if (kind == "truncated") file.write(FileContents(wav).left(30));
    if (kind == "silent") file.write(FileContents(wav).left(44));
    file.close();
    if (kind == "mp3") {
      QVERIFY(QProcess::execute(ORVELLIS_LAME_EXECUTABLE, {"--quiet", wav, chosen}) == 0);
    } else if (kind == "float") {
      QVERIFY(QProcess::execute("sox", {wav, "-e", "floating-point", "-b", "32", chosen}) == 0);
    }
    QFile::remove(wav);
    ModalDriver driver;
    driver.OnNextDialog(ModalDriver::ChooseFile(chosen));
    form_->TbnWaveToMp3->click();
    QCOMPARE(driver.unansweredDialogs(), 0);  // no second dialog asked where the MP3 file goes
    QCOMPARE(driver.messages.size(), size_t(1));
    const QString refused = "The file " + chosen + " is not a PCM WAV file, so it cannot be converted to MP3. ";
    QVERIFY2(driver.messages[0].text.startsWith(refused), qPrintable(driver.messages[0].text));
    const QString reason = driver.messages[0].text.mid(refused.size());
    if (why.isEmpty())
      QVERIFY2(!reason.isEmpty(), "libsndfile's own reason");
    else
      QCOMPARE(reason, why);
    QCOMPARE(driver.messages[0].caption, QString("Error"));
    QCOMPARE(QDir(dialogFolder_).entryList(QDir::Files), QStringList{"chosen.wav"});
  }

  // Choosing a file that is there asks first, the name shown as it is, markup and all.
  void waveToMp3OverAnExistingFile() {
    const QString wav = dialogFolder_ + "any.wav";
    const QString mp3 = dialogFolder_ + "<h1>BIG x.mp3";
    QVERIFY(MakeWav(wav, "0.6"));
    QFile(mp3).open(QIODevice::WriteOnly);
    ModalDriver driver;
    driver.OnNextDialog(ModalDriver::ChooseFile(wav));
    driver.OnNextDialog(ModalDriver::ChooseFile(mp3));
    driver.OnNextDialog([](QWidget*) {});  // the progress dialog
    form_->TbnWaveToMp3->click();
    QCOMPARE(driver.messages.size(), size_t(1));
    QCOMPARE(driver.messages[0].text, QString("<h1>BIG x.mp3 already exists.\nDo you want to replace it?"));
    QCOMPARE(driver.messages[0].textFormat, Qt::PlainText);
    QCOMPARE(driver.unansweredDialogs(), 0);
    QVERIFY2(qAbs(Frames(mp3) - Frames(wav)) <= 1152, "length differs by over a frame");  // answered Yes: replaced
  }

  void waveToMp3Cancelled_data() {
    QTest::addColumn<bool>("inOpenDialog");
    QTest::newRow("open dialog") << true;
    QTest::newRow("save dialog") << false;
  }
  void waveToMp3Cancelled() {
    QFETCH(bool, inOpenDialog);
    const QString wav = dialogFolder_ + "any.wav";
    QVERIFY(MakeWav(wav, "0.5"));
    ModalDriver driver;
    if (!inOpenDialog) driver.OnNextDialog(ModalDriver::ChooseFile(wav));
    driver.OnNextDialog(ModalDriver::PressEscape());
    form_->TbnWaveToMp3->click();
    QCOMPARE(driver.unansweredDialogs(), 0);
    QVERIFY(driver.messages.empty());
    QCOMPARE(QDir(dialogFolder_).entryList(QDir::Files), QStringList{"any.wav"});
    QCOMPARE(form_->LvwSoundFile->topLevelItemCount(), 0);
  }

  void waveToMp3OntoItself() {
    const QString wav = dialogFolder_ + "any.wav";
    QVERIFY(MakeWav(wav, "0.5"));
    const qint64 frames = Frames(wav);
    ModalDriver driver;
    driver.OnNextDialog(ModalDriver::ChooseFile(wav));
    driver.OnNextDialog(ModalDriver::ChooseFile(wav));
    form_->TbnWaveToMp3->click();
    QCOMPARE(driver.unansweredDialogs(), 0);
    QVERIFY(!driver.messages.empty());
    QCOMPARE(driver.messages.back().text, QString("The MP3 file must not be the WAV file itself."));
    QCOMPARE(Frames(wav), frames);
  }

  // Stop lists the recording with the number FTrackNo had and advances FTrackNo; the MP3 file
  // follows under the same number.
  void convertOnCompletion_data() {
    QTest::addColumn<bool>("convert");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
  }
  void convertOnCompletion() {
    QFETCH(bool, convert);
    AddRow("3", "Untitled3.wav");
    // The takes of an earlier run hold the numbers up to 3.
    for (int taken = 0; taken <= 3; ++taken)
      QVERIFY(QFile(Path(QString("Untitled%1.wav").arg(taken))).open(QIODevice::WriteOnly));
    form_->SetDefaultDir(folder_.toStdString());
    form_->SetConvertToMp3(convert);
    ModalDriver driver;
    form_->TbnRecord->click();
    for (int ms = 0; ms < 2500; ms += 10) {
      card_->Advance(10);
      QCoreApplication::sendPostedEvents();
    }
    form_->TbnStop->click();

    QVERIFY(driver.messages.empty());
    QCOMPARE(form_->TrackNo(), 5);
    QCOMPARE(RowAt(*form_->LvwSoundFile, 1), (Row{"4", "00:00:02", "Untitled4.wav", folder_}));
    QCOMPARE(form_->LvwSoundFile->topLevelItemCount(), convert ? 3 : 2);
    QCOMPARE(QFile::exists(Path("Untitled4.mp3")), convert);
    if (convert) QCOMPARE(RowAt(*form_->LvwSoundFile, 2), (Row{"4", "00:00:02", "Untitled4.mp3", folder_}));
  }
};

QTEST_MAIN(Convert)
#include "tst_convert.moc"
