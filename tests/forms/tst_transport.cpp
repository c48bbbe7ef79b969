// ctest-labels: threads
// Record, pause, resume, stop and play from the main window on the virtual sound card, the
// display timers, a take on a slow disk, and the Save and Remove commands.
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "core/paths.h"
#include "core/size_text.h"
#include "forms/form_main.h"
#include "forms/track_list_row.h"
#include "sound/alsa_mci.h"
#include "sound/sndfile_wave_check.h"
#include "support/file_contents.h"
#include "support/modal_driver.h"
#include "support/ordinary_user.h"
#include "support/watched_disk.h"
#include "virtual_card/virtual_sound_card.h"

Q_DECLARE_METATYPE(TransportState)

namespace {
struct Recorder {
  // formats 0: no sound card at all.
  explicit Recorder(DWORD formats = 0xFFFFF, DWORD largestTakeData = kMaxWaveDataSize) {
    if (formats) card.AddDevice("Card", formats);
    form = std::make_unique<TFormMain>(largestTakeData);
    FormMain = form.get();
    form->DoCreate();
    form->SetDefaultDir(folder.path().toStdString() + "/");
    // Shown, as the program shows it: a window nobody sees runs no display timers (which the
    // tests of the timers see).
    form->show();
    static_cast<void>(QTest::qWaitForWindowExposed(form.get()));
  }
  ~Recorder() {
    form.reset();
    FormMain = nullptr;
  }
  // Time passes on the card in small steps, the window handling what the devices post as it goes.
  void Advance(int ms) {
    for (int step = 0; step < ms; step += 10) {
      card.Advance(10);
      QCoreApplication::sendPostedEvents();
    }
  }
  QString Buttons() const {
    QString set;
    for (TToolButton* button : {form->TbnRecord, form->TbnPlay, form->TbnPause, form->TbnStop})
      set += button->isEnabled() ? '1' : '0';
    return set;
  }
  QStringList Row(int index) const {
    QTreeWidgetItem* row = form->LvwSoundFile->topLevelItem(index);
    return {row->text(0), row->text(1), row->text(2), row->text(3)};
  }
  std::string Path(const char* name) const { return form->DefaultDir() + name; }
  void Select(int index) { form->LvwSoundFile->topLevelItem(index)->setSelected(true); }
  // A recording of ms milliseconds, stopped, listed.
  void RecordFor(int ms) {
    form->TbnRecord->click();
    Advance(ms);
    form->TbnStop->click();
    QCoreApplication::sendPostedEvents();
  }
  // A second's recording, listed and selected; the virtual card plays it for playMs.
  void ListOneTake(DWORD playMs) {
    RecordFor(1000);
    card.mci.fileLengths[Path("Untitled0.wav")] = playMs;
    Select(0);
  }

  VirtualSoundCard card;
  ModalDriver driver;
  QTemporaryDir folder;
  std::unique_ptr<TFormMain> form;
};

// A folder whose files hold at most 64 KiB between them: a small file system of its own when the
// test may mount one, else a limit on the size of this process's files. Either way the disk
// refuses a write, as a full disk does.
class SmallDisk {
 public:
  SmallDisk() {
    mounted_ = mount("tmpfs", folder_.path().toUtf8().constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
    if (mounted_) return;
    getrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~SmallDisk() {
    if (mounted_) {
      umount2(folder_.path().toUtf8().constData(), MNT_DETACH);
      return;
    }
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, SIG_DFL);
  }
  std::string Folder() const { return folder_.path().toStdString() + "/"; }
  // No room is left for anything more.
  void Fill() {
    if (!mounted_) {
      rlimit none = saved_;
      none.rlim_cur = 0;
      setrlimit(RLIMIT_FSIZE, &none);
      return;
    }
    QFile filler(folder_.filePath("filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
    const QByteArray block(4096, '\0');
    while (filler.write(block) > 0) {
    }
  }
  QString Refusal() const { return mounted_ ? "No space left on device" : "File too large"; }

 private:
  QTemporaryDir folder_;
  bool mounted_ = false;
  rlimit saved_{};
};

qint64 FileSize(const std::string& path) { return QFileInfo(QString::fromStdString(path)).size(); }

// Counts the paints of a window and everything in it, and keeps what LblTime showed at its first.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(TFormMain& form) : form_(form) {
    form.installEventFilter(this);
    for (QWidget* widget : form.findChildren<QWidget*>()) widget->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++count;
      if (watched == form_.LblTime && firstTime.isEmpty()) firstTime = form_.LblTime->text();
    }
    return false;
  }
  int count = 0;
  QString firstTime;

 private:
  TFormMain& form_;
};
}  // namespace

class Transport : public QObject {
  Q_OBJECT
 private slots:
  void recordAndStop_data() {
    QTest::addColumn<uint>("format");
    QTest::addColumn<int>("meterMaximum");
    QTest::addColumn<int>("bytesPerSecond");
    QTest::newRow("CD quality") << 0xFFFFFu << 32767 << 176400;
    QTest::newRow("8-bit mono") << 0x1u << 127 << 11025;
  }
  void recordAndStop() {
    QFETCH(uint, format);
    QFETCH(int, meterMaximum);
    QFETCH(int, bytesPerSecond);
    Recorder r(format);
    r.form->TbnRecord->click();
    QCOMPARE(r.form->State(), tsRecording);
    QCOMPARE(r.form->Player()->FileName(), r.Path("Untitled0.wav"));
    QCOMPARE(r.form->LblStatus->text(), QString("Recording"));
    QCOMPARE(r.Buttons(), QString("0011"));
    QVERIFY(r.form->TimerMedia->isActive() && r.form->TimerProgressBar->isActive());
    QVERIFY(!r.form->ProgressBarVol->isHidden());
    QCOMPARE(r.form->ProgressBarVol->maximum(), meterMaximum);
    QCOMPARE(r.form->LblTrack->text(), QString("New Track"));

    r.Advance(2900);
    r.form->TbnStop->click();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(r.form->State(), tsIdle);
    QCOMPARE(r.form->LvwSoundFile->topLevelItemCount(), 1);
    // 2.9 s are listed as whole seconds, rounded down.
    QCOMPARE(r.Row(0), (QStringList{"0", "00:00:02", "Untitled0.wav", QString::fromStdString(r.form->DefaultDir())}));
    QCOMPARE(r.form->TrackNo(), 1);
    QCOMPARE(r.Buttons(), QString("1100"));
    QCOMPARE(r.form->LblStatus->text(), QString("Ready"));
    QCOMPARE(r.form->LblTime->text(), QString("00:00:00"));
    QCOMPARE(r.form->LblSize->text(), QString(""));
    QVERIFY(r.form->ProgressBarVol->isHidden());
    QCOMPARE(r.form->ProgressBarVol->value(), 0);
    QVERIFY(r.form->LblRun->isHidden());
    QVERIFY(!r.form->TimerMedia->isActive() && !r.form->TimerProgressBar->isActive());
    QCOMPARE(FileSize(r.Path("Untitled0.wav")), 44 + qint64(r.form->Player()->BytesRecorded()));
    QCOMPARE(r.form->Player()->BytesRecorded(), DWORD(bytesPerSecond * 29 / 10));  // to its last sound

    r.RecordFor(1000);
    QCOMPARE(r.Row(1)[0], QString("1"));
    QCOMPARE(r.Row(1)[2], QString("Untitled1.wav"));
    QVERIFY(r.driver.messages.empty());
  }

  // Every state the transport reaches, and the way back to Ready from each: what the window shows.
  // Steps: R record, P pause or resume, S stop, L play the listed recording, E its end is reached.
  void stateDisplay_data() {
    QTest::addColumn<bool>("soundCard");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<TransportState>("state");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("pauseHint");
    QTest::addColumn<QString>("buttons");  // Record, Play, Pause, Stop enabled
    QTest::addColumn<bool>("meterShown");
    QTest::addColumn<QString>("track");
    QTest::addColumn<bool>("formatShown");
    QTest::addColumn<bool>("timersRunning");
    const auto ready = [](const char* name, const char* steps) {
      QTest::newRow(name) << true << steps << tsIdle << "Ready" << "Pause" << "1100" << false << "New Track" << true
                          << false;
    };
    ready("at start", "");
    QTest::newRow("recording") << true << "R" << tsRecording << "Recording" << "Pause" << "0011" << true
                               << "New Track" << true << true;
    QTest::newRow("record paused") << true << "RP" << tsRecordPaused << "Record Paused" << "Resume" << "0011"
                                   << true << "New Track" << true << false;
    QTest::newRow("recording resumed") << true << "RPP" << tsRecording << "Recording" << "Pause" << "0011" << true
                                       << "New Track" << true << true;
    ready("recording stopped", "RS");
    ready("paused recording stopped", "RPS");
    QTest::newRow("playing") << true << "L" << tsPlaying << "Playing" << "Pause" << "0011" << false << "Track"
                             << false << true;
    QTest::newRow("play paused") << true << "LP" << tsPlayPaused << "Play Paused" << "Resume" << "0011" << false
                                 << "Track" << false << false;
    QTest::newRow("playing resumed") << true << "LPP" << tsPlaying << "Playing" << "Pause" << "0011" << false
                                     << "Track" << false << true;
    ready("playback stopped", "LS");
    ready("paused playback stopped", "LPS");
    ready("playback at its end", "LE");
    ready("record again after a playback", "LSRS");
    QTest::newRow("no sound card") << false << "" << tsIdle << "Ready" << "Pause" << "0000" << false << "New Track"
                                   << true << false;
  }
  void stateDisplay() {
    QFETCH(bool, soundCard);
    QFETCH(QString, steps);
    QFETCH(TransportState, state);
    QFETCH(QString, status);
    QFETCH(QString, pauseHint);
    QFETCH(QString, buttons);
    QFETCH(bool, meterShown);
    QFETCH(QString, track);
    QFETCH(bool, formatShown);
    QFETCH(bool, timersRunning);
    Recorder r(soundCard ? 0xFFFFF : 0);
    if (soundCard) {
      r.card.waveIn.devices[0].samples = [](uint64_t offset) -> uint8_t { return offset % 2 ? 0x40 : 0x00; };
      r.ListOneTake(3000);
    }
    for (QChar step : steps) {
      // The display as the timers leave it, so that a way back to Ready shows what it resets.
      r.Advance(500);
      r.form->TimerMediaTimer(nullptr);
      r.form->TimerProgressBarTimer(nullptr);
      if (step == 'R') r.form->TbnRecord->click();
      if (step == 'P') r.form->TbnPause->click();
      if (step == 'S') r.form->TbnStop->click();
      if (step == 'L') r.form->TbnPlay->click();
      if (step == 'E') r.Advance(3000);
    }
    QCOMPARE(r.form->State(), state);
    QCOMPARE(r.form->LblStatus->text(), status);
    QCOMPARE(r.form->TbnPause->Hint(), pauseHint);
    QCOMPARE(r.Buttons(), buttons);
    QCOMPARE(!r.form->ProgressBarVol->isHidden(), meterShown);
    QCOMPARE(r.form->LblTrack->text(), track);
    for (QLabel* label : {r.form->LblChannels, r.form->LblSampleBit, r.form->LblSampleRate})
      QCOMPARE(!label->isHidden(), formatShown);
    QCOMPARE(r.form->TimerMedia->isActive(), timersRunning);
    QCOMPARE(r.form->TimerProgressBar->isActive(), timersRunning);
    QVERIFY(r.form->LblRun->isHidden());
    if (state == tsIdle) {
      QCOMPARE(r.form->LblTime->text(), QString("00:00:00"));
      QCOMPARE(r.form->LblSize->text(), QString(""));
      QCOMPARE(r.form->ProgressBarVol->value(), 0);
    }
    // Nothing in the transport touches the other commands.
    for (TToolButton* button : {r.form->TbnSetting, r.form->TbnMP3Option, r.form->TbnWaveToMp3, r.form->TbnSave,
                                r.form->TbnRemove, r.form->TbnConvert})
      QVERIFY(button->isEnabled());
    r.form->TbnStop->click();
    QCoreApplication::sendPostedEvents();
  }

  void focusFollowsTheWork_data() {
    QTest::addColumn<QString>("steps");  // from Record (R) or Play (L): Space, Space; E: the play's end
    QTest::addColumn<QStringList>("focus");  // after each step
    QTest::newRow("record, stop") << "R" << QStringList{"Stop", "Record"};
    QTest::newRow("play, stop") << "L" << QStringList{"Stop", "Play"};
    QTest::newRow("play to its end") << "LE" << QStringList{"Stop", "Play"};
  }
  // Space on a transport button, and Space again: the focus goes from Record or Play to Stop and
  // back, instead of on to Settings, so that a second Space stops what the first began.
  void focusFollowsTheWork() {
    QFETCH(QString, steps);
    QFETCH(QStringList, focus);
    Recorder r;
    r.ListOneTake(1000);
    r.form->show();
    r.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(r.form.get()));
    (steps.startsWith('R') ? r.form->TbnRecord : r.form->TbnPlay)->setFocus();
    QStringList focused;
    const auto note = [&] {
      QWidget* widget = QApplication::focusWidget();
      QString name = "elsewhere";
      for (TToolButton* button : {r.form->TbnRecord, r.form->TbnPlay, r.form->TbnStop})
        if (widget == button) name = button->Hint();
      focused << name;
    };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    note();
    if (steps.endsWith('E')) {
      r.Advance(1500);
    } else if (QApplication::focusWidget() == r.form->TbnStop) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    } else {
      r.form->TbnStop->click();  // a Space elsewhere could open a window
    }
    note();
    QCOMPARE(focused, focus);
    QCOMPARE(r.form->State(), tsIdle);
  }

  void failedCreateMovesToTheNextNumber_data() {
    QTest::addColumn<bool>("diskFull");  // else the folder is missing
    QTest::newRow("missing folder") << false;
    QTest::newRow("full disk, where the header cannot be written") << true;
  }
  void failedCreateMovesToTheNextNumber() {
    QFETCH(bool, diskFull);
    Recorder r;
    r.RecordFor(1000);  // the next take is number 1
    std::unique_ptr<SmallDisk> disk;
    std::string folder = r.form->DefaultDir() + "gone/";
    if (diskFull) {
      disk = std::make_unique<SmallDisk>();
      folder = disk->Folder();
      disk->Fill();
    }
    r.form->SetDefaultDir(folder);
    r.form->TbnRecord->click();
    const bool leftAFile = QFile::exists(QString::fromStdString(folder + "Untitled1.wav"));
    disk.reset();
    QCOMPARE(r.form->State(), tsIdle);
    QCOMPARE(r.form->TrackNo(), 2);
    QCOMPARE(r.driver.messages.size(), size_t(1));
    QCOMPARE(r.driver.messages[0].text,
             QString::fromStdString("Can't create temporary sound file " + folder + "Untitled1.wav."));
    QCOMPARE(r.driver.messages[0].caption, QString("Error"));
    QCOMPARE(r.driver.messages[0].icon, QMessageBox::Information);
    QCOMPARE(r.Buttons(), QString("1100"));
    QCOMPARE(r.form->LvwSoundFile->topLevelItemCount(), 1);
    QVERIFY(!leftAFile);

    r.form->SetDefaultDir(r.folder.path().toStdString() + "/");
    r.RecordFor(1000);
    QCOMPARE(r.Row(1)[0], QString("2"));
    QCOMPARE(r.Row(1)[2], QString("Untitled2.wav"));
  }

  void takeThatVanished_data() {
    QTest::addColumn<QString>("gone");  // "folder" or "file"
    QTest::addColumn<bool>("renamed");  // else removed
    QTest::addColumn<QString>("why");
    const QString folder = "its folder was removed or renamed while it was being recorded.";
    const QString file = "the file was removed or renamed while it was being recorded.";
    QTest::newRow("its folder removed") << "folder" << false << folder;
    QTest::newRow("its folder renamed") << "folder" << true << folder;
    QTest::newRow("the file removed, its folder there") << "file" << false << file;
    QTest::newRow("the file renamed, its folder there") << "file" << true << file;
  }
  // The file of a take, or its folder, removed or renamed while it runs: Stop says which went,
  // instead of listing a row that points nowhere.
  void takeThatVanished() {
    QFETCH(QString, gone);
    QFETCH(bool, renamed);
    QFETCH(QString, why);
    Recorder r;
    QDir folder(QString::fromStdString(r.form->DefaultDir()));
    QVERIFY(folder.mkdir("takes"));
    r.form->SetDefaultDir(r.form->DefaultDir() + "takes/");
    r.form->TbnRecord->click();
    r.Advance(500);
    const QString path = QString::fromStdString(gone == "folder" ? r.form->DefaultDir() : r.Path("Untitled0.wav"));
    if (renamed)
      QVERIFY(QFile::rename(path, folder.filePath("elsewhere")));
    else if (gone == "folder")
      QVERIFY(QDir(path).removeRecursively());
    else
      QVERIFY(QFile::remove(path));
    r.Advance(500);
    r.form->TbnStop->click();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(r.driver.messages.size(), size_t(1));
    QCOMPARE(r.driver.messages[0].text,
             "The recording " + QString::fromStdString(r.Path("Untitled0.wav")) + " is gone: " + why);
    QCOMPARE(r.driver.messages[0].caption, QString("Error"));
    QCOMPARE(r.form->LvwSoundFile->topLevelItemCount(), 0);
    QCOMPARE(r.form->TrackNo(), 1);
    QCOMPARE(r.form->State(), tsIdle);
    QCOMPARE(r.form->LblStatus->text(), QString("Ready"));
  }


  // Files already in the folder (an earlier run's takes, anything of that name) are kept byte for
  // byte: a new take goes on to the first free number, and its row shows that number.
  void earlierFilesAreKept() {
    Recorder r;
    const std::map<std::string, QByteArray> earlier{
        {"Untitled0.wav", "an earlier run's first take"}, {"Untitled1.wav", "its second"}, {"Untitled3.wav", ""}};
    for (const auto& [name, bytes] : earlier) {
      QFile file(QString::fromStdString(r.Path(name.c_str())));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    }
    QVERIFY(QFile::link(QString::fromStdString(r.Path("nowhere/gone.wav")), QString::fromStdString(r.Path("Untitled5.wav"))));
    r.RecordFor(1000);
    r.RecordFor(1000);
    r.RecordFor(1000);
    QCOMPARE(r.Row(0)[0], QString("2"));
    QCOMPARE(r.Row(0)[2], QString("Untitled2.wav"));
    QCOMPARE(r.Row(1)[0], QString("4"));
    QCOMPARE(r.Row(1)[2], QString("Untitled4.wav"));
    QCOMPARE(r.Row(2)[0], QString("6"));  // a dangling link holds its name too
    QCOMPARE(r.form->TrackNo(), 7);
    for (const auto& [name, bytes] : earlier) {
      QFile file(QString::fromStdString(r.Path(name.c_str())));
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(file.readAll(), bytes);
    }
    QVERIFY(!QFile::exists(QString::fromStdString(r.Path("nowhere/gone.wav"))));
    QCOMPARE(FileSize(r.Path("Untitled6.wav")), 44 + qint64(r.form->Player()->BytesRecorded()));
    QVERIFY(r.driver.messages.empty());
  }

  void failedStartKeepsTheNumber_data() {
    QTest::addColumn<int>("call");
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("told");
    QTest::newRow("the device cannot be opened")
        << int(VirtualWaveIn::Call::Open) << MMSYSERR_ALLOCATED << "The sound input device is in use by another program.";
    QTest::newRow("the device cannot start (its sound server gone)")
        << int(VirtualWaveIn::Call::Start) << MMSYSERR_NODRIVER
        << "The sound input device is not there: it was unplugged, or no driver is installed for it.";
  }
  // A take that cannot start says why once, in the engine's box without icon, and leaves no empty
  // file behind; the next Record uses the same number.
  void failedStartKeepsTheNumber() {
    QFETCH(int, call);
    QFETCH(uint, code);
    QFETCH(QString, told);
    Recorder r;
    r.card.waveIn.Fail(static_cast<VirtualWaveIn::Call>(call), code);
    r.form->TbnRecord->click();
    QCOMPARE(r.form->State(), tsIdle);
    QCOMPARE(r.form->TrackNo(), 0);
    QCOMPARE(r.form->LvwSoundFile->topLevelItemCount(), 0);
    QCOMPARE(r.Buttons(), QString("1100"));
    QTRY_COMPARE(r.driver.messages.size(), size_t(1));
    QCOMPARE(r.driver.messages[0].caption, QString("Error"));
    QCOMPARE(r.driver.messages[0].text, told);
    QCOMPARE(r.driver.messages[0].icon, QMessageBox::NoIcon);
    QVERIFY(QDir(r.folder.path()).isEmpty());
    r.card.waveIn.Fail(static_cast<VirtualWaveIn::Call>(call), MMSYSERR_NOERROR);
    r.RecordFor(1000);
    QCOMPARE(r.Row(0)[2], QString("Untitled0.wav"));
  }

  // Record while the chosen input is unplugged: one message, which names it and says where
  // another is chosen, and no file; plugged in again, it records.
  void recordWhileTheInputIsGone() {
    Recorder r;
    r.card.SetGone(0, true);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(r.form->ProgressBarVol->toolTip(),
             QString("Would record from Card, which is not there now, in 44.100 kHz, 16 bit, stereo"));
    r.form->TbnRecord->click();
    QCOMPARE(r.form->State(), tsIdle);
    QTRY_COMPARE(r.driver.messages.size(), size_t(1));
    QCOMPARE(r.driver.messages[0].text, QString("The sound input \"Card\" is not there: it was unplugged or switched "
                                                "off. Plug it in again, or choose another input in Settings."));
    QCOMPARE(r.driver.messages[0].icon, QMessageBox::Information);
    QVERIFY(QDir(r.folder.path()).isEmpty());
    QCOMPARE(r.form->TrackNo(), 0);
    r.card.SetGone(0, false);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(r.form->LblStatus->toolTip(), QString("Records from Card in 44.100 kHz, 16 bit, stereo"));
    r.RecordFor(1000);
    QCOMPARE(r.Row(0)[2], QString("Untitled0.wav"));
    QCOMPARE(r.driver.messages.size(), size_t(1));
  }

  void takeThatCannotGoOnEnds_data() {
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<bool>("paused");
    QTest::newRow("disk full") << "disk full" << false;
    QTest::newRow("a sync refused at the pause") << "sync refused" << true;
    QTest::newRow("card unplugged") << "unplugged" << false;
    QTest::newRow("card unplugged while paused") << "unplugged" << true;
  }
  // A take that can store no more sound ends after the one message, as Stop ends it, also while
  // it is paused: its row is listed, its header counts what the file holds, and the window is
  // back to Ready.
  void takeThatCannotGoOnEnds() {
    QFETCH(QString, trouble);
    QFETCH(bool, paused);
    Recorder r;
    std::unique_ptr<SmallDisk> disk;
    WatchedDisk syncs(QString::fromStdString(r.Path("Untitled0.wav")));
    QString message = "The sound input device is not there: it was unplugged, or no driver is installed for it.";
    if (trouble == "disk full") {
      disk = std::make_unique<SmallDisk>();
      r.form->SetDefaultDir(disk->Folder());
      message = "Can't write to the wave file (" + disk->Refusal() + "). The recording keeps only what was written before.";
    } else if (trouble == "sync refused") {
      syncs.FailSyncs(EIO);
      message = "Can't write to the wave file (Input/output error). The recording keeps only what was written before.";
    }
    r.form->TbnRecord->click();
    r.Advance(200);
    if (paused) r.form->TbnPause->click();
    if (trouble == "unplugged") r.card.waveIn.Unplug();
    r.Advance(1000);  // the writer takes the sound a second at a time; 64 KiB is 370 ms of it
    QTRY_COMPARE(r.form->State(), tsIdle);
    QCOMPARE(r.driver.messages.size(), size_t(1));
    QCOMPARE(r.driver.messages[0].text, message);
    QCOMPARE(r.driver.messages[0].caption, QString("Error"));
    QCOMPARE(r.form->LblStatus->text(), QString("Ready"));
    QCOMPARE(r.Buttons(), QString("1100"));
    QCOMPARE(r.form->LvwSoundFile->topLevelItemCount(), 1);
    QCOMPARE(r.Row(0)[2], QString("Untitled0.wav"));
    QCOMPARE(r.form->TrackNo(), 1);
    const QByteArray take = FileContents(r.Path("Untitled0.wav"));
    disk.reset();
    QVERIFY(take.size() > 44 + 4096);
    QCOMPARE(qint64(qFromLittleEndian<quint32>(take.constData() + 40)) + 44, qint64(take.size()));
    QCOMPARE(qint64(r.form->Player()->BytesRecorded()) + 44, qint64(take.size()));
  }

  // A take longer than one WAV file can hold goes on in the next free name (one already taken is
  // passed over): each file whole with its final header and a row of its own (and converted, when
  // that is asked), their sound joining without a frame lost or doubled, and the status line says
  // where the take went on. The size a file may reach is made small here; the product's is 4 GiB.
  void longTakeGoesOnInTheNextFile() {
    Recorder r(0xFFFFF, 100000);
    const auto pattern = [](uint64_t offset) { return static_cast<uint8_t>(offset * 7 + offset / 251); };
    r.card.waveIn.devices[0].samples = pattern;
    QFile earlier(QString::fromStdString(r.Path("Untitled1.wav")));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier file");
    earlier.close();
    r.form->SetConvertToMp3(true);
    r.form->TbnRecord->click();
    r.Advance(500);
    QCOMPARE(r.form->LblStatus->text(), QString("Recording"));
    QCOMPARE(r.form->LvwSoundFile->topLevelItemCount(), 0);
    r.Advance(600);  // the writer takes the sound a second at a time
    QTRY_COMPARE(r.form->LblStatus->text(), QString("Next: Untitled2.wav"));
    QCOMPARE(r.form->LblStatus->toolTip(),
             QString("Untitled0.wav holds as much as a WAV file can: the recording goes on in Untitled2.wav."));
    QCOMPARE(r.form->LvwSoundFile->topLevelItemCount(), 1);
    QCOMPARE(r.Row(0), (QStringList{"0", "00:00:00", "Untitled0.wav", QString::fromStdString(r.form->DefaultDir())}));
    QCOMPARE(r.form->State(), tsRecording);
    r.form->TbnStop->click();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(r.form->LblStatus->text(), QString("Ready"));
    QCOMPARE(r.form->LvwSoundFile->topLevelItemCount(), 4);  // and each file converted, as asked
    QCOMPARE(r.Row(1), (QStringList{"2", "00:00:00", "Untitled2.wav", QString::fromStdString(r.form->DefaultDir())}));
    QCOMPARE(r.Row(2)[2], QString("Untitled0.mp3"));
    QCOMPARE(r.Row(3)[2], QString("Untitled2.mp3"));
    QCOMPARE(r.form->TrackNo(), 3);
    QVERIFY(r.driver.messages.empty());
    QCOMPARE(FileContents(r.Path("Untitled1.wav")), QByteArray("an earlier file"));
    QByteArray joined;
    for (const char* name : {"Untitled0.wav", "Untitled2.wav"}) {
      const QByteArray file = FileContents(r.Path(name));
      QCOMPARE(qint64(qFromLittleEndian<quint32>(file.constData() + 40)) + 44, qint64(file.size()));
      joined += file.mid(44);
    }
    QCOMPARE(joined.size(), 194040);
    for (qsizetype i = 0; i < joined.size(); ++i)
      if (static_cast<uint8_t>(joined[i]) != pattern(static_cast<uint64_t>(i))) QFAIL(qPrintable(QString("byte %1").arg(i)));
  }

  void pauseAndResumeRecording() {
    Recorder r;
    r.form->TbnRecord->click();
    r.Advance(1000);
    const QStringList expected[] = {{"Resume", "Record Paused"}, {"Pause", "Recording"}, {"Resume", "Record Paused"}};
    for (const QStringList& step : expected) {
      r.form->TbnPause->click();
      QCOMPARE(r.form->TbnPause->Hint(), step[0]);
      QCOMPARE(r.form->LblStatus->text(), step[1]);
      QCOMPARE(r.form->TimerMedia->isActive(), step[0] == "Pause");
      QCOMPARE(r.form->TimerProgressBar->isActive(), step[0] == "Pause");
      QVERIFY(r.form->LblRun->isHidden());
      QCOMPARE(r.Buttons(), QString("0011"));
      QVERIFY(!r.form->ProgressBarVol->isHidden());
    }
    // Stop while paused lists the recording like any other.
    r.form->TbnStop->click();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(r.form->LvwSoundFile->topLevelItemCount(), 1);
    QCOMPARE(r.form->TbnPause->Hint(), QString("Pause"));
    QCOMPARE(r.form->TrackNo(), 1);
  }

  void playbackToItsEnd() {
    Recorder r;
    r.RecordFor(2000);
    r.card.mci.fileLengths[r.Path("Untitled0.wav")] = 2500;
    r.Select(0);
    r.form->TbnPlay->click();
    QCOMPARE(r.form->State(), tsPlaying);
    QCOMPARE(r.form->LblStatus->text(), QString("Playing"));
    QCOMPARE(r.form->LblTrack->text(), QString("Track"));
    QVERIFY(r.form->LblChannels->isHidden() && r.form->LblSampleBit->isHidden() && r.form->LblSampleRate->isHidden());
    QVERIFY(r.form->ProgressBarVol->isHidden());
    QCOMPARE(r.Buttons(), QString("0011"));

    r.Advance(1000);
    r.form->TimerMediaTimer(nullptr);
    QCOMPARE(r.form->LblTime->text(), QString("00:00:02 / 00:00:01"));
    QCOMPARE(r.form->LblSize->text(), QString(""));

    r.Advance(2000);  // past the end: the notice returns the window to idle by itself
    QCOMPARE(r.form->State(), tsIdle);
    QCOMPARE(r.form->LblStatus->text(), QString("Ready"));
    QCOMPARE(r.form->LblTrack->text(), QString("New Track"));
    QVERIFY(!r.form->LblChannels->isHidden());
    QCOMPARE(r.Buttons(), QString("1100"));
    QVERIFY(!r.form->TimerMedia->isActive());
    QVERIFY(r.driver.messages.empty());
  }

  void pauseAndResumePlayback() {
    Recorder r;
    r.ListOneTake(5000);
    r.form->TbnPlay->click();
    r.form->TbnPause->click();
    QCOMPARE(r.form->State(), tsPlayPaused);
    QCOMPARE(r.form->LblStatus->text(), QString("Play Paused"));
    QCOMPARE(r.form->TbnPause->Hint(), QString("Resume"));
    r.form->TbnPause->click();
    QCOMPARE(r.form->State(), tsPlaying);
    QCOMPARE(r.form->LblStatus->text(), QString("Playing"));
    QCOMPARE(r.form->TbnPause->Hint(), QString("Pause"));
    r.form->TbnStop->click();
    QCOMPARE(r.form->State(), tsIdle);
    QCOMPARE(r.form->LvwSoundFile->topLevelItemCount(), 1);  // stopping a playback lists nothing
  }

  // Pause pressed as the play reaches its end, its notice still on the way: the window shows the
  // pause, and the resume finds nothing left to play and returns to Ready.
  void pauseAtTheVeryEndOfAPlay() {
    Recorder r;
    r.ListOneTake(1000);
    r.form->TbnPlay->click();
    r.card.Advance(1000);  // the end is reached; its notice waits behind the click
    r.form->TbnPause->click();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(r.form->State(), tsPlayPaused);
    QCOMPARE(r.form->LblStatus->text(), QString("Play Paused"));
    r.form->TbnPause->click();
    QCOMPARE(r.form->State(), tsIdle);
    QCOMPARE(r.form->LblStatus->text(), QString("Ready"));
    QCOMPARE(r.Buttons(), QString("1100"));
    QVERIFY(!r.form->TimerMedia->isActive());
    QCOMPARE(r.card.mci.OpenDeviceCount(), size_t(0));
    // The next play runs to its own end as ever.
    r.form->TbnPlay->click();
    r.form->TbnPause->click();
    r.form->TbnPause->click();
    QCOMPARE(r.form->State(), tsPlaying);
    r.Advance(1000);
    QCOMPARE(r.form->State(), tsIdle);
    QVERIFY(r.driver.messages.empty());
  }

  // The device ends a play by failing (its sound server died): one message, and the window is
  // back to Ready instead of showing "Playing" with a position that stands still.
  void playbackWhoseDeviceFails() {
    Recorder r;
    r.ListOneTake(5000);
    r.form->TbnPlay->click();
    r.Advance(500);
    TMessage failure{MM_MCINOTIFY, MCI_NOTIFY_FAILURE, 0, 0};
    r.form->OnMciNotify(failure);
    // The box comes from the event loop once the engine's call has returned, and the play ends
    // after it.
    QVERIFY(r.driver.messages.empty());
    QCOMPARE(r.form->State(), tsPlaying);
    QTRY_COMPARE(r.driver.messages.size(), size_t(1));
    QCOMPARE(r.driver.messages[0].text, QString("The sound output device stopped working: the playback has ended."));
    QCOMPARE(r.driver.messages[0].caption, QString("Error"));
    QCOMPARE(r.driver.messages[0].icon, QMessageBox::NoIcon);
    QCOMPARE(r.form->State(), tsIdle);
    QCOMPARE(r.form->LblStatus->text(), QString("Ready"));
    QCOMPARE(r.Buttons(), QString("1100"));
    QCOMPARE(r.card.mci.OpenDeviceCount(), size_t(0));
  }

  // An end-of-play notice counts only while playing.
  void staleEndNoticesAreIgnored() {
    Recorder r;
    r.ListOneTake(1000);
    TMessage notice{MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 0, 0};
    r.form->TbnPlay->click();
    r.form->TbnPause->click();
    r.form->OnMciNotify(notice);
    QCOMPARE(r.form->State(), tsPlayPaused);
    r.form->TbnStop->click();
    r.form->OnMciNotify(notice);
    QCOMPARE(r.form->State(), tsIdle);
    r.form->TbnRecord->click();
    r.form->OnMciNotify(notice);
    QCOMPARE(r.form->State(), tsRecording);
    r.form->TbnStop->click();
    QCoreApplication::sendPostedEvents();
  }

  void playNeedsAnExistingSelectedFile() {
    Recorder r;
    r.form->TbnPlay->click();
    QCOMPARE(r.driver.messages.size(), size_t(1));
    QCOMPARE(r.driver.messages[0].text, QString("You should select a sound file in the list first."));
    QCOMPARE(r.driver.messages[0].icon, QMessageBox::Information);

    r.RecordFor(1000);
    QFile::remove(QString::fromStdString(r.Path("Untitled0.wav")));
    r.Select(0);
    r.form->TbnPlay->click();
    QCOMPARE(r.driver.messages.size(), size_t(2));
    QCOMPARE(r.driver.messages[1].text,
             QString::fromStdString("The file \"" + r.Path("Untitled0.wav") + "\" doesn't exist!"));
    QCOMPARE(r.driver.messages[1].caption, QString("Error"));
    QCOMPARE(r.form->State(), tsIdle);
  }

  void playSaysWhyNot_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("byThePlayer");  // else by the window, with the information icon
    QTest::newRow("a folder") << "folder" << "Can't play \"%1\": it is a folder, not a sound file." << false;
    QTest::newRow("a pipe") << "pipe" << "Can't play \"%1\": it is a pipe, not a sound file." << false;
    QTest::newRow("a file its user may not read")
        << "unreadable" << "The file to play cannot be read: its permissions do not let Orvellis read it." << true;
  }
  // A row whose file became something else, or cannot be read, gets a message with the real
  // reason, and nothing plays. The player here is the product's: it reads the file.
  void playSaysWhyNot() {
    QFETCH(QString, what);
    QFETCH(QString, told);
    QFETCH(bool, byThePlayer);
    Recorder r;
    AlsaMci player;
    InstallMciDriver(&player);
    const std::string path = r.Path("take.wav");
    QVERIFY(chmod(r.folder.path().toUtf8().constData(), 0755) == 0);  // what is there, all may see
    if (what == "folder") QVERIFY(mkdir(path.c_str(), 0755) == 0);
    if (what == "pipe") QVERIFY(mkfifo(path.c_str(), 0644) == 0);
    if (what == "unreadable") {
      r.RecordFor(1000);
      QVERIFY(rename(r.Path("Untitled0.wav").c_str(), path.c_str()) == 0);
      QVERIFY(chmod(path.c_str(), 0) == 0);
      delete r.form->LvwSoundFile->topLevelItem(0);
    }
    AppendTrackRow(r.form->LvwSoundFile, "0", "00:00:01", path);
    r.Select(0);
    {
      AsOrdinaryUser user;
      r.form->TbnPlay->click();
    }
    InstallMciDriver(&r.card.mci);
    QTRY_COMPARE(r.driver.messages.size(), size_t(1));
    QCOMPARE(r.driver.messages[0].text, told.arg(QString::fromStdString(path)));
    QCOMPARE(r.driver.messages[0].caption, QString("Error"));
    QCOMPARE(r.driver.messages[0].icon, byThePlayer ? QMessageBox::NoIcon : QMessageBox::Information);
    QCOMPARE(r.form->State(), tsIdle);
    QCOMPARE(r.Buttons(), QString("1100"));
  }

  void playThatCannotStartStaysIdle() {
    Recorder r;
    r.ListOneTake(1000);
    r.card.mci.Fail(MCI_PLAY, MCIERR_HARDWARE);
    r.form->TbnPlay->click();
    QCOMPARE(r.form->State(), tsIdle);
    QCOMPARE(r.Buttons(), QString("1100"));
    QTRY_COMPARE(r.driver.messages.size(), size_t(1));
    QCOMPARE(r.driver.messages[0].caption, QString("Error"));
  }

  void recordingDisplayTicks() {
    Recorder r;
    r.card.waveIn.devices[0].samples = [](uint64_t offset) -> uint8_t { return offset % 2 ? 0x40 : 0x00; };
    r.form->TbnRecord->click();
    r.Advance(2000);
    r.form->TimerMediaTimer(nullptr);
    QCOMPARE(r.form->LblSize->text(), QString::fromStdString(FormatKBytes(r.form->Player()->BytesRecorded())));
    QVERIFY(r.form->LblTime->text().startsWith("00:00:0"));
    QCOMPARE(r.form->ProgressBarVol->value(), r.form->Player()->GetPeak());
    QVERIFY(r.form->Player()->GetPeak() > 0);
    QVERIFY(!r.form->LblRun->isHidden());
    r.form->TimerMediaTimer(nullptr);
    QVERIFY(r.form->LblRun->isHidden());  // it blinks
    r.form->ProgressBarVol->setValue(0);
    r.form->TimerProgressBarTimer(nullptr);
    QCOMPARE(r.form->ProgressBarVol->value(), r.form->Player()->GetPeak());
    r.form->TbnStop->click();
    QCoreApplication::sendPostedEvents();
  }

  // A loss mid-take is told in the status line at the next tick, where it stands ten seconds,
  // and once only; the end of the take tells of it again.
  void lossIsToldWhenItHappens() {
    Recorder r;
    r.form->TbnRecord->click();
    r.Advance(2000);
    r.card.waveIn.Stall(3000, 1000);
    r.Advance(1000);
    r.form->TimerMediaTimer(nullptr);
    const QString told = r.form->LblStatus->toolTip();
    QVERIFY2(QRegularExpression(R"(^About 2\d\d\d ms of sound could not be recorded, 00:00:0[23] into the recording\. )")
                 .match(told)
                 .hasMatch(),
             qPrintable(told));
    QVERIFY(r.form->TimerNotice->isActive());
    QCOMPARE(r.form->TimerNotice->interval(), 10000);
    r.form->TimerMediaTimer(nullptr);
    QCOMPARE(r.form->LblStatus->toolTip(), told);
    r.form->TimerNotice->start(1);
    QTRY_COMPARE(r.form->LblStatus->text(), QString("Recording"));
    r.Advance(1000);
    r.form->TimerMediaTimer(nullptr);
    QCOMPARE(r.form->LblStatus->text(), QString("Recording"));  // nothing new was lost
    r.form->TbnStop->click();
    QTRY_COMPARE(r.driver.messages.size(), size_t(1));
    QVERIFY(r.driver.messages[0].text.startsWith(told.section(" into the recording", 0, 0)));
  }

  // A take that mixes two inputs goes on whole when one side falls silent: the notice names whose
  // sound was lost, each time, and the end of the take tells how much each side lost.
  void mixedSideLossIsNamed_data() {
    QTest::addColumn<QList<int>>("silentMs");  // the microphone's, then what the computer plays
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QString>("atStop");
    QTest::newRow("microphone") << QList<int>{1500, 0} << QStringList{"About 1500 ms of the microphone's sound"}
                                << "About 1500 ms of the microphone's sound could not be recorded, 00:00:02 into the "
                                   "recording: ";
    QTest::newRow("computer") << QList<int>{0, 800} << QStringList{"About 800 ms of what the computer plays"}
                              << "About 800 ms of what the computer plays could not be recorded, 00:00:02 into the "
                                 "recording: ";
    QTest::newRow("both") << QList<int>{1500, 800}
                          << QStringList{"About 1500 ms of the microphone's sound", "About 800 ms of what the computer plays"}
                          << "About 2300 ms of sound could not be recorded, in 2 places, the first 00:00:02 into the "
                             "recording (the microphone's sound 1500 ms, what the computer plays 800 ms): ";
  }
  void mixedSideLossIsNamed() {
    QFETCH(QList<int>, silentMs);
    QFETCH(QStringList, notices);
    QFETCH(QString, atStop);
    Recorder r;
    r.form->TbnRecord->click();
    r.Advance(2000);
    QStringList told;
    for (int side = 0; side < kCaptureSides; ++side) {
      if (silentMs[side] == 0) continue;
      r.card.waveIn.SideFallsSilent(static_cast<CaptureSide>(side), silentMs[side]);
      r.Advance(500);
      r.form->TimerMediaTimer(nullptr);
      told << r.form->LblStatus->toolTip().section(" could not be recorded", 0, 0);
    }
    QCOMPARE(told, notices);
    r.form->TbnStop->click();
    QTRY_COMPARE(r.driver.messages.size(), size_t(1));
    QVERIFY2(r.driver.messages[0].text.startsWith(atStop), qPrintable(r.driver.messages[0].text));
    // The mix went on whole: nothing is missing from the file.
    qint64 ms = 2000;
    for (int silent : silentMs) ms += silent ? silent + 500 : 0;
    QCOMPARE(FileSize(r.Path("Untitled0.wav")), 44 + 176400 * ms / 1000);
  }

  void unseenWindowPaintsNothing_data() {
    QTest::addColumn<bool>("minimized");  // else unmapped
    QTest::newRow("minimized") << true;
    QTest::newRow("unmapped") << false;
  }
  // While nobody can see the window mid-take, nothing of it is painted, its meter's timer rests and
  // the media timer's tick shows nothing; the first paint once it is seen again shows the current
  // time, size and level.
  void unseenWindowPaintsNothing() {
    QFETCH(bool, minimized);
    Recorder r;
    r.card.waveIn.devices[0].samples = [](uint64_t offset) -> uint8_t { return offset % 2 ? 0x40 : 0x00; };
    r.form->TbnRecord->click();
    r.Advance(1000);
    r.form->TimerMediaTimer(nullptr);
    const QString timeBefore = r.form->LblTime->text();
    QTest::qWait(50);  // painted as it is now
    PaintWatch painted(*r.form);
    if (minimized)
      r.form->showMinimized();
    else
      r.form->hide();
    QVERIFY(!r.form->TimerProgressBar->isActive());
    r.Advance(3000);
    QTest::qWait(1200);  // long enough for each timer to tick
    QCOMPARE(painted.count, 0);
    QCOMPARE(r.form->LblTime->text(), timeBefore);
    if (minimized)
      r.form->showNormal();
    else
      r.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(r.form.get()));
    // At once, not at the timer's next tick.
    QCOMPARE(r.form->LblTime->text(), QString("00:00:04"));
    QCOMPARE(r.form->LblSize->text(), QString::fromStdString(FormatKBytes(r.form->Player()->BytesRecorded())));
    QCOMPARE(r.form->ProgressBarVol->value(), r.form->Player()->GetPeak());
    QVERIFY(r.form->TimerMedia->isActive() && r.form->TimerProgressBar->isActive());
    QTRY_VERIFY(!painted.firstTime.isEmpty());
    QCOMPARE(painted.firstTime, QString("00:00:04"));
    r.form->TbnStop->click();
    QCoreApplication::sendPostedEvents();
  }

  // While nobody can see the window its thread still wakes for the buffers the capture hands back,
  // which wait for it unhurried: a take left minimized goes on reaching the disk. The sound comes
  // from a thread of its own here, as from the product's capture, while the window's thread sleeps.
  void unseenWindowStillTakesTheSound() {
    // Nothing else wakes its thread: no dialog driver polls.
    VirtualSoundCard card;
    card.AddDevice("Card", 0xFFFFF);
    QTemporaryDir folder;
    TFormMain form;
    form.DoCreate();
    form.SetDefaultDir(folder.path().toStdString() + "/");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.TbnRecord->click();
    form.hide();
    const QString path = folder.filePath("Untitled0.wav");
    quint32 counted = 0;
    std::thread capture([&] {
      for (int ms = 0; ms < 2500; ms += 10) {
        card.waveIn.Advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      counted = qFromLittleEndian<quint32>(FileContents(path).constData() + 40);
    });
    QEventLoop sleeping;
    QTimer::singleShot(3000, &sleeping, &QEventLoop::quit);
    sleeping.exec();
    capture.join();
    QVERIFY2(counted >= 176400 / 2, qPrintable(QString::number(counted)));  // half a second of it at least
    form.TbnStop->click();
    QCoreApplication::sendPostedEvents();
  }

  // On a disk whose every sync takes 2 s (a USB stick, a network share) the window never waits for
  // one while the take runs: each step of the take and each click on Pause is handled well within
  // a sync, Stop waits for no more than the sync under way and its own. The file is whole, and
  // synced at most once a second.
  void slowDiskKeepsTheWindowAnswering() {
    constexpr qint64 kSyncMs = 2000;
    Recorder r;
    const auto pattern = [](uint64_t offset) { return static_cast<uint8_t>(offset * 7 + offset / 251); };
    r.card.waveIn.devices[0].samples = pattern;
    const QString path = QString::fromStdString(r.Path("Untitled0.wav"));
    WatchedDisk disk(path);
    disk.DelaySyncs(std::chrono::milliseconds(kSyncMs));
    QElapsedTimer take;
    take.start();
    r.form->TbnRecord->click();
    qint64 longestStep = 0;
    const auto play = [&](int ms) {  // the card's sound as it comes in real time
      for (int done = 0; done < ms; done += 10) {
        QElapsedTimer step;
        step.start();
        r.Advance(10);
        longestStep = std::max(longestStep, step.elapsed());
        QTest::qSleep(10);
      }
    };
    const auto click = [&r](TToolButton* button) {
      QElapsedTimer answer;
      answer.start();
      button->click();
      return answer.elapsed();
    };
    play(2500);
    QVERIFY(click(r.form->TbnPause) < kSyncMs / 2);
    QCOMPARE(r.form->LblStatus->text(), QString("Record Paused"));
    play(500);
    // Paused, the take reaches the disk whole, as soon as the disk takes it.
    const auto syncedWhole = [&] {
      const DiskSyncs synced = disk.Syncs();
      return synced.size == FileSize(r.Path("Untitled0.wav")) &&
             synced.headerCount == r.form->Player()->BytesRecorded();
    };
    QTRY_VERIFY_WITH_TIMEOUT(syncedWhole(), 4 * kSyncMs);
    QVERIFY(click(r.form->TbnPause) < kSyncMs / 2);
    QCOMPARE(r.form->LblStatus->text(), QString("Recording"));
    play(1500);
    QVERIFY(longestStep < kSyncMs / 2);
    QVERIFY(click(r.form->TbnStop) < 2 * kSyncMs + kSyncMs / 2);
    QCOMPARE(r.form->LblStatus->text(), QString("Ready"));
    QVERIFY(syncedWhole());
    QVERIFY(disk.Syncs().count <= take.elapsed() / 1000);
    const QByteArray file = FileContents(r.Path("Untitled0.wav"));
    const uint32_t counted = qFromLittleEndian<quint32>(file.constData() + 40);
    QCOMPARE(qint64(counted) + 44, qint64(file.size()));
    QCOMPARE(counted, r.form->Player()->BytesRecorded());
    QCOMPARE(counted, uint32_t(176400 * 4));
    for (qsizetype i = 44; i < file.size(); ++i)
      if (static_cast<uint8_t>(file[i]) != pattern(static_cast<uint64_t>(i - 44))) QFAIL(qPrintable(QString("byte %1").arg(i)));
    QCOMPARE(r.form->LvwSoundFile->topLevelItemCount(), 1);
    QVERIFY(r.driver.messages.empty());
  }

  void closingWhileRecordingKeepsTheRecording() {
    Recorder r;
    r.form->TbnRecord->click();
    r.Advance(1500);
    const std::string path = r.Path("Untitled0.wav");
    r.form->close();
    QCOMPARE(r.form->State(), tsIdle);
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const quint32 dataSize = qFromLittleEndian<quint32>(bytes.constData() + 40);
    QVERIFY(dataSize > 0);
    QCOMPARE(qint64(dataSize) + 44, qint64(bytes.size()));
  }

  // With convert-on-completion, Stop lists the recording and then its MP3, made by the real
  // encoder, under the same number; the counter moves on once.
  void stopConvertsWhenAsked() {
    Recorder r;
    r.card.waveIn.devices[0].samples = [](uint64_t offset) -> uint8_t { return (offset / 100) % 2 ? 0x30 : 0xD0; };
    r.form->SetConvertToMp3(true);
    r.RecordFor(1500);
    QCOMPARE(r.form->LvwSoundFile->topLevelItemCount(), 2);
    QCOMPARE(r.Row(0)[2], QString("Untitled0.wav"));
    QCOMPARE(r.Row(1), (QStringList{"0", r.Row(0)[1], "Untitled0.mp3", r.Row(0)[3]}));
    QCOMPARE(r.form->TrackNo(), 1);
    QVERIFY(FileSize(r.Path("Untitled0.mp3")) > 0);
    QVERIFY(r.driver.messages.empty());
    QCOMPARE(r.form->State(), tsIdle);

    // Stopping a playback converts nothing.
    r.card.mci.fileLengths[r.Path("Untitled0.wav")] = 5000;
    r.Select(0);
    r.form->TbnPlay->click();
    r.form->TbnStop->click();
    QCOMPARE(r.form->LvwSoundFile->topLevelItemCount(), 2);
  }

  // Exit ends the program in every state; a recording keeps what was captured.
  void exitInEveryState_data() {
    QTest::addColumn<QString>("steps");
    QTest::newRow("recording") << "R";
    QTest::newRow("record paused") << "RP";
    QTest::newRow("playing") << "L";
    QTest::newRow("play paused") << "LP";
  }
  void exitInEveryState() {
    QFETCH(QString, steps);
    Recorder r;
    r.ListOneTake(5000);
    r.form->show();
    for (QChar step : steps) {
      if (step == 'R') r.form->TbnRecord->click();
      if (step == 'L') r.form->TbnPlay->click();
      if (step == 'P') r.form->TbnPause->click();
      r.Advance(500);
    }
    QVERIFY(r.form->State() != tsIdle);
    r.form->TbnExit->click();
    QVERIFY(!r.form->isVisible());
    QCOMPARE(r.form->State(), tsIdle);
    QVERIFY(!r.form->TimerMedia->isActive());
    if (steps.startsWith('R')) {
      QFile file(QString::fromStdString(r.Path("Untitled1.wav")));
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QByteArray bytes = file.readAll();
      QVERIFY(bytes.size() > 44);
      QCOMPARE(qint64(qFromLittleEndian<quint32>(bytes.constData() + 40)) + 44, qint64(bytes.size()));
    }
    QVERIFY(r.driver.messages.empty());
  }

  void saveAs() {
    Recorder r;
    r.RecordFor(1000);
    r.Select(0);
    const std::string copy = r.Path("keep.wav");
    QStringList filters;
    r.driver.OnNextDialog([&](QWidget* dialog) {
      filters = static_cast<QFileDialog*>(dialog)->nameFilters();
      ModalDriver::ChooseFile(QString::fromStdString(copy))(dialog);
    });
    r.form->TbnSaveClick(nullptr);
    QCOMPARE(filters, QStringList{"WAV file (*.wav)"});
    QCOMPARE(r.Row(0)[2], QString("keep.wav"));
    QCOMPARE(r.Row(0)[0], QString("0"));
    QFile original(QString::fromStdString(r.Path("Untitled0.wav"))), saved(QString::fromStdString(copy));
    QVERIFY(original.open(QIODevice::ReadOnly) && saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), original.readAll());
  }

  void saveAsOntoItself() {
    Recorder r;
    r.RecordFor(1000);
    r.Select(0);
    const qint64 size = FileSize(r.Path("Untitled0.wav"));
    r.driver.OnNextDialog(ModalDriver::ChooseFile(QString::fromStdString(r.Path("Untitled0.wav"))));
    r.form->TbnSaveClick(nullptr);
    QCOMPARE(FileSize(r.Path("Untitled0.wav")), size);
    QCOMPARE(RowPath(*r.form->LvwSoundFile->topLevelItem(0)), r.Path("Untitled0.wav"));
    QVERIFY(r.driver.messages.size() <= 1);  // at most the overwrite question
  }

  void liveFileIsNotWrittenOver_data() {
    QTest::addColumn<bool>("waveToMp3");  // else Save as
    QTest::addColumn<bool>("recording");  // else playing
    QTest::addColumn<QString>("via");     // the name chosen for the live file
    QTest::newRow("Save as, the take itself") << false << true << "";
    QTest::newRow("Save as, the take through a linked folder") << false << true << "linked/";
    QTest::newRow("Save as, a symbolic link to the take") << false << true << "symbolic.wav";
    QTest::newRow("Save as, a hard link to the take") << false << true << "hard.wav";
    QTest::newRow("Save as, the file playing") << false << false << "";
    QTest::newRow("Wav to Mp3, the take itself") << true << true << "";
    QTest::newRow("Wav to Mp3, a symbolic link to the take") << true << true << "symbolic.wav";
    QTest::newRow("Wav to Mp3, the file playing") << true << false << "";
  }
  // The file being recorded or played is never written over by Save as or Wav to Mp3, whatever
  // name leads to it: an Error box names it, and the take goes on whole.
  void liveFileIsNotWrittenOver() {
    QFETCH(bool, waveToMp3);
    QFETCH(bool, recording);
    QFETCH(QString, via);
    Recorder r;
    r.RecordFor(1000);
    QVERIFY(QFile::copy(QString::fromStdString(r.Path("Untitled0.wav")), QString::fromStdString(r.Path("other.wav"))));
    r.card.mci.fileLengths[r.Path("Untitled0.wav")] = 5000;
    r.Select(0);
    if (recording)
      r.form->TbnRecord->click();
    else
      r.form->TbnPlay->click();
    r.Advance(500);
    const std::string live = r.form->Player()->FileName();
    const QByteArray liveBefore = FileContents(live);
    std::string chosen = live;
    if (via == "linked/") {
      std::filesystem::create_directory_symlink(r.form->DefaultDir(), r.Path("linked"));
      chosen = r.Path("linked/") + ExtractFileName(live);
    } else if (via == "symbolic.wav") {
      chosen = r.Path("symbolic.wav");
      std::filesystem::create_symlink(live, chosen);
    } else if (via == "hard.wav") {
      chosen = r.Path("hard.wav");
      std::filesystem::create_hard_link(live, chosen);
    }
    SndfileWaveCheck waveFileCheck;  // the product's: other.wav is a real PCM WAV file
    InstallWaveFileCheckDriver(&waveFileCheck);
    const auto uninstall = qScopeGuard([] { InstallWaveFileCheckDriver(nullptr); });
    if (waveToMp3) {
      r.driver.OnNextDialog(ModalDriver::ChooseFile(QString::fromStdString(r.Path("other.wav"))));
      r.driver.OnNextDialog(ModalDriver::ChooseFile(QString::fromStdString(chosen)));
      r.form->TbnWaveToMp3Click(nullptr);
    } else {
      r.driver.OnNextDialog(ModalDriver::ChooseFile(QString::fromStdString(chosen)));
      r.form->TbnSaveClick(nullptr);
    }
    QCOMPARE(r.driver.unansweredDialogs(), 0);
    QVERIFY(!r.driver.messages.empty());  // the file dialog may have asked first whether to replace it
    const ShownMessage& refusal = r.driver.messages.back();
    QCOMPARE(refusal.text, QString::fromStdString("Can't write over " + chosen + ": it is the file " +
                                                  (recording ? "being recorded" : "being played") + " now."));
    QCOMPARE(refusal.caption, QString("Error"));
    QCOMPARE(refusal.icon, QMessageBox::Information);
    QCOMPARE(r.form->State(), recording ? tsRecording : tsPlaying);
    QCOMPARE(RowPath(*r.form->LvwSoundFile->topLevelItem(0)), r.Path("Untitled0.wav"));
    if (!recording) {
      QCOMPARE(FileContents(live), liveBefore);
      return;
    }
    r.Advance(500);
    r.form->TbnStop->click();
    QCoreApplication::sendPostedEvents();
    const QByteArray take = FileContents(live);
    QCOMPARE(take.size(), 44 + 176400);  // the whole second, before and after the refusal
    QCOMPARE(qFromLittleEndian<quint32>(take.constData() + 40), 176400u);
    QCOMPARE(r.Row(1)[2], QString("Untitled1.wav"));
  }

  void saveAsChecks_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("sourceExists");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("message");
    QTest::newRow("capital .WAV is a WAV row") << "Untitled3.WAV" << true << "WAV file (*.wav)" << "";
    QTest::newRow("MP3 row") << "Untitled3.mp3" << true << "MP3 file (*.mp3)" << "";
    QTest::newRow("no extension") << "take" << true << "" << "Invalid file!";
    QTest::newRow("other extension") << "take.ogg" << true << "" << "Invalid file!";
    QTest::newRow("copy fails") << "gone.wav" << false << "WAV file (*.wav)" << "Can't Save file as %1";
  }
  void saveAsChecks() {
    QFETCH(QString, fileName);
    QFETCH(bool, sourceExists);
    QFETCH(QString, filter);
    QFETCH(QString, message);
    Recorder r;
    const std::string source = r.Path(fileName.toUtf8().constData());
    if (sourceExists) {
      QFile file(QString::fromStdString(source));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("sound");
    }
    AppendTrackRow(r.form->LvwSoundFile, "3", "00:00:01", source);
    r.Select(0);
    const QString target = QString::fromStdString(r.Path("saved")) + (filter.contains("mp3") ? ".mp3" : ".wav");
    QStringList filters;
    r.driver.OnNextDialog([&](QWidget* dialog) {
      filters = static_cast<QFileDialog*>(dialog)->nameFilters();
      ModalDriver::ChooseFile(target)(dialog);
    });
    r.form->TbnSaveClick(nullptr);
    QCOMPARE(filters.join(""), filter);
    if (message.isEmpty()) {
      QVERIFY(r.driver.messages.empty());
      QCOMPARE(QString::fromStdString(RowPath(*r.form->LvwSoundFile->topLevelItem(0))), target);
      QVERIFY(QFile::exists(target));
    } else {
      QCOMPARE(r.driver.messages.size(), size_t(1));
      QCOMPARE(r.driver.messages[0].text, message.arg(target));
      QCOMPARE(r.driver.messages[0].caption, QString(message == "Invalid file!" ? "Orvellis" : "Error"));
      QCOMPARE(r.driver.messages[0].icon,
               message == "Invalid file!" ? QMessageBox::NoIcon : QMessageBox::Information);
      QCOMPARE(RowPath(*r.form->LvwSoundFile->topLevelItem(0)), source);
    }
  }

  void removeKeepsTheFile() {
    Recorder r;
    r.form->TbnRemoveClick(nullptr);
    QCOMPARE(r.driver.messages.size(), size_t(1));
    QCOMPARE(r.driver.messages[0].text, QString("You should select a sound file in the list first."));
    r.RecordFor(1000);
    r.RecordFor(1000);
    r.Select(0);
    r.form->TbnRemoveClick(nullptr);
    QCOMPARE(r.form->LvwSoundFile->topLevelItemCount(), 1);
    QCOMPARE(r.Row(0)[0], QString("1"));
    QVERIFY(QFile::exists(QString::fromStdString(r.Path("Untitled0.wav"))));
    r.RecordFor(1000);
    QCOMPARE(r.Row(1)[0], QString("2"));
  }
};

QTEST_MAIN(Transport)
#include "tst_transport.moc"
