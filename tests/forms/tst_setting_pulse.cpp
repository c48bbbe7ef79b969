// ctest-labels: pulse threads
// The settings dialog on the real mixer and capture of the test sound server: the device and its
// input are listed, the track bar is the server's source volume, and the format chosen with OK is
// the format of the next recording.
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "engine/mixer_access.h"
#include "sound/sound_card.h"
#include "support/mixer_device_names.h"
#include "support/modal_driver.h"
#include "support/pactl.h"
#include "support/settings_forms.h"
#include "support/sound_check.h"

namespace {
const QString kSource = "@DEFAULT_SOURCE@";  // what ALSA's default device records

// The server's volume of the source's first channel, or -1.
int ServerVolume(const QString& source = kSource) {
  QString text;
  if (!Pactl({"get-source-volume", source}, &text)) return -1;
  const auto match = QRegularExpression(R"(front-left: (\d+) /)").match(text);
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Channels, bits per sample and sample rate of a WAV file, as sox reads them.
QList<int> WaveFormat(const QString& path) {
  return {Run("soxi", {"-c", path}).toInt(), Run("soxi", {"-b", path}).toInt(), Run("soxi", {"-r", path}).toInt()};
}

using Step = std::function<void(TFormSetting&)>;

// Clicks Settings and takes the steps in the open dialog.
void OpenSettings(const std::vector<Step>& steps) {
  ModalDriver driver;
  driver.OnNextDialog([&](QWidget* widget) {
    auto* dialog = dynamic_cast<TFormSetting*>(widget);
    QVERIFY(dialog);
    for (const Step& step : steps) step(*dialog);
  });
  FormMain->TbnSetting->click();
}
}  // namespace

class SettingOnServer : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    InstallSoundCard();
  }

  // The track bar is the source's volume, in steps a user can take: a key a hundredth of the
  // way, PageDown a tenth; what it was moved to reaches the server, and stays after Cancel.
  void trackBarIsTheSourceVolume() {
    QVERIFY(Pactl({"set-source-volume", kSource, "30000"}));
    QTRY_COMPARE(ServerVolume(), 30000);
    ModalDriver driver;
    SettingsForms forms;
    QStringList devices, inputs;
    QList<int> range, steps;
    QList<int> serverAfter;
    OpenSettings({[&](TFormSetting& dialog) {
                    devices = Items(dialog.CmbDevice);
                    inputs = Items(dialog.CmbMixer);
                    range = {dialog.TbrVolume->minimum(), dialog.TbrVolume->maximum(), dialog.TbrVolume->value()};
                    steps = {dialog.TbrVolume->singleStep(), dialog.TbrVolume->pageStep(), dialog.TbrVolume->tickInterval()};
                  },
                  [&](TFormSetting& dialog) {
                    QTest::keyClick(dialog.TbrVolume, Qt::Key_Right);
                    QTRY_COMPARE(ServerVolume(), 30655);
                    QTest::keyClick(dialog.TbrVolume, Qt::Key_PageDown);
                    QTRY_COMPARE(ServerVolume(), 30655 - 6553);
                    QTest::keyClick(dialog.TbrVolume, Qt::Key_Home);
                    QTRY_COMPARE(ServerVolume(), 0);
                  },
                  [](TFormSetting& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }});
    QVERIFY2(devices.value(0).startsWith("Default capture device ("), qPrintable(devices.value(0)));
    QCOMPARE(inputs, QStringList({"Capture"}));
    QCOMPARE(range, QList<int>({0, 65536, 30000}));
    QCOMPARE(steps, QList<int>({655, 6553, 6553}));
    // Cancel leaves the volume where the track bar put it.
    QTest::qWait(200);
    QCOMPARE(ServerVolume(), 0);
    QVERIFY(driver.messages.empty());
  }

  // Dragged over its whole range, the track bar sends the server at most about twenty volumes a
  // second, and the last position is the one the server holds.
  void dragSendsFewWrites() {
    QString name, sources;
    QVERIFY(Pactl({"get-default-source"}, &name));
    QVERIFY(Pactl({"list", "short", "sources"}, &sources));
    const auto index = QRegularExpression("^(\\d+)\\s+" + QRegularExpression::escape(name.trimmed()) + "\\s",
                                          QRegularExpression::MultilineOption)
                           .match(sources);
    QVERIFY2(index.hasMatch(), qPrintable(sources));
    QProcess events;
    events.start("pactl", {"subscribe"});
    QVERIFY(events.waitForStarted());
    QTest::qWait(200);
    ModalDriver driver;
    SettingsForms forms;
    qint64 dragMs = 0;
    int last = -1;
    OpenSettings({[&](TFormSetting& dialog) {
                    QElapsedTimer drag;
                    drag.start();
                    for (int value = 0; value <= dialog.TbrVolume->maximum(); value += 331) {
                      dialog.TbrVolume->setValue(value);
                      QTest::qWait(4);
                    }
                    dragMs = drag.elapsed();
                    last = dialog.TbrVolume->value();
                    QTRY_COMPARE(ServerVolume(), last);
                  },
                  [](TFormSetting& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }});
    QTest::qWait(300);
    events.kill();
    events.waitForFinished();
    const int writes = QString::fromUtf8(events.readAllStandardOutput())
                           .count("Event 'change' on source #" + index.captured(1) + "\n");
    QVERIFY2(writes >= 2 && writes <= dragMs / 50 + 3, qPrintable(QString("%1 writes in %2 ms").arg(writes).arg(dragMs)));
    QCOMPARE(ServerVolume(), last);
  }

  // The dialog writes back the volume it has just read. Another program's change, whose news
  // reaches Orvellis after that read, is not undone by it.
  void writeBackKeepsAnotherProgramsChange() {
    QVERIFY(Pactl({"set-source-volume", kSource, "30000"}));
    int minimum = 0, maximum = 0, value = 0;
    QTRY_VERIFY(GetSourceVolume(0, 0, minimum, maximum, value) && value == 30000);
    QVERIFY(Pactl({"set-source-volume", kSource, "40000"}));
    // The mute comes after the volume, so its news says the volume's has come too; reading
    // whether the input is on does not read the volume.
    QVERIFY(Pactl({"set-source-mute", kSource, "1"}));
    const auto inputOn = [] {
      int on = -1;
      return GetMixerSource(0, on) ? on : -2;
    };
    QTRY_COMPARE(inputOn(), -1);
    QVERIFY(Pactl({"set-source-mute", kSource, "0"}));
    QVERIFY(SetSourceVolume(0, 0, 30000));
    QTest::qWait(200);
    QCOMPARE(ServerVolume(), 40000);
    // A volume the user then moves to is written, the one read before among them.
    QVERIFY(SetSourceVolume(0, 0, 20000));
    QTRY_COMPARE(ServerVolume(), 20000);
    QVERIFY(SetSourceVolume(0, 0, 30000));
    QTRY_COMPARE(ServerVolume(), 30000);
  }

  // A source chosen by name: the track bar is that source's volume, and moving it moves no other.
  void trackBarOfANamedSource() {
    ServerModule source(NullSourceArguments("orvellis_setting_mic", "Setting Microphone"));
    QVERIFY(source.Loaded());
    QTRY_VERIFY(std::ranges::count(GetMixerDeviceNames(), "Setting Microphone") == 1);
    QVERIFY(Pactl({"set-source-volume", "orvellis_setting_mic", "30000"}));
    QVERIFY(Pactl({"set-source-volume", kSource, "40000"}));
    ModalDriver driver;
    SettingsForms forms;
    QList<int> range, after;
    OpenSettings({[&](TFormSetting& dialog) {
                    PickItem(dialog.CmbDevice, dialog.CmbDevice->findText("Setting Microphone"));
                    range = {dialog.TbrVolume->minimum(), dialog.TbrVolume->maximum(), dialog.TbrVolume->value()};
                  },
                  [&](TFormSetting& dialog) {
                    QTest::keyClick(dialog.TbrVolume, Qt::Key_Right);
                    QTRY_COMPARE(ServerVolume("orvellis_setting_mic"), 30655);
                    after = {ServerVolume("orvellis_setting_mic"), ServerVolume()};
                  },
                  [](TFormSetting& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }});
    QCOMPARE(range, QList<int>({0, 65536, 30000}));
    QCOMPARE(after, QList<int>({30655, 40000}));
    QVERIFY(driver.messages.empty());
  }

  void chosenFormatRecords() {
    QVERIFY(Pactl({"set-source-volume", kSource, "65536"}));
    QTemporaryDir folder;
    const QString tone = folder.filePath("440.wav");
    MakeTone(tone, 3, 440);
    ModalDriver driver;
    SettingsForms forms;
    FormMain->SetDefaultDir(folder.path().toStdString() + "/");
    OpenSettings({[](TFormSetting& dialog) {
      const int mono22k = dialog.CmbFormat->findData(0x40u);  // 22.050 kHz, 16 bit, mono
      QVERIFY(mono22k >= 0);
      PickItem(dialog.CmbFormat, mono22k);
      QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
    }});
    QCOMPARE(FormMain->FormatFlag(), 0x40u);
    SinkPlayer playing(tone);
    QTest::qWait(300);
    FormMain->TbnRecord->click();
    QCOMPARE(FormMain->State(), tsRecording);
    QTest::qWait(1000);
    FormMain->TbnStop->click();
    QCoreApplication::sendPostedEvents();  // the buffers the stop handed back
    const QString recording = folder.filePath("Untitled0.wav");
    QCOMPARE(WaveFormat(recording), QList<int>({1, 16, 22050}));
    QFile file(recording);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::vector<double> samples = FirstChannel(file.readAll().mid(44), 1, 16);
    QVERIFY2(samples.size() > 22050 / 2, qPrintable(QString::number(samples.size())));
    QVERIFY(std::abs(DominantFrequency(samples, 22050) - 440) < 10);
    QVERIFY(driver.messages.empty());
  }
};

QTEST_MAIN(SettingOnServer)
#include "tst_setting_pulse.moc"
