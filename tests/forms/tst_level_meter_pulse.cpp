// ctest-labels: pulse threads
// The level meter of a real recording at 44.1 kHz 16-bit stereo follows the input: silence shows
// nothing, a loud tone played into the test sound server's sink shows a high level.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "forms/form_main.h"
#include "sound/sound_card.h"
#include "support/modal_driver.h"

namespace {
// The meter as the window shows it, a moment of input after now.
int MeterAfter(TFormMain& form, int ms) {
  QTest::qWait(ms);
  form.TimerProgressBarTimer(nullptr);
  return form.ProgressBarVol->value();
}
}  // namespace

class LevelMeterPulse : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    InstallSoundCard();
  }

  void followsTheInput() {
    QTemporaryDir folder;
    QVERIFY(QProcess::execute("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder.filePath("loud.wav"),
                                      "synth", "20", "sine", "500", "vol", "0.9"}) == 0);
    ModalDriver driver;
    TFormMain form;
    FormMain = &form;
    form.DoCreate();
    QCOMPARE(form.FormatFlag(), 0x800u);
    form.SetDefaultDir(folder.path().toStdString() + "/");
    form.TbnRecord->click();
    QCOMPARE(form.State(), tsRecording);
    QCOMPARE(form.ProgressBarVol->maximum(), 32767);

    QCOMPARE(MeterAfter(form, 800), 0);

    QProcess tone;
    tone.start("paplay", {"-d", "orvellis_null", folder.filePath("loud.wav")});
    QVERIFY(tone.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(MeterAfter(form, 50) > 20000, 5000);

    tone.kill();
    tone.waitForFinished();
    QTRY_COMPARE_WITH_TIMEOUT(MeterAfter(form, 50), 0, 5000);

    form.TbnStop->click();
    QCoreApplication::sendPostedEvents();  // the buffers the stop handed back
    QVERIFY(driver.messages.empty());
    FormMain = nullptr;
  }
};

QTEST_MAIN(LevelMeterPulse)
#include "tst_level_meter_pulse.moc"
