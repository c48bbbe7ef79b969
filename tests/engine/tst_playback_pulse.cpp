// ctest-labels: pulse threads
// Real playback through libsndfile and ALSA into the test sound server: a WAV file and an MP3
// made by lame are played by the engine, driven as the main window drives it, while the sink's
// monitor is recorded and compared with what was played.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "sound/alsa_mci.h"
#include "support/engine_window.h"
#include "support/sound_check.h"

namespace {
// Records the sink's monitor as raw 16-bit mono at 44.1 kHz while it lives.
class SinkRecorder {
 public:
  explicit SinkRecorder(const QString& path) : path_(path) {
    process_.start("parec", {"--device=orvellis_null.monitor", "--latency-msec=20", "--format=s16le",
                             "--rate=44100", "--channels=1", "--raw", path});
    process_.waitForStarted();
  }
  std::vector<double> Stop() {
    process_.terminate();
    process_.waitForFinished();
    QFile file(path_);
    file.open(QIODevice::ReadOnly);
    return FirstChannel(file.readAll(), 1, 16);
  }

 private:
  QString path_;
  QProcess process_;
};
}  // namespace

class PlaybackPulse : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    InstallMciDriver(&mci_);
    MakeTone(files_.filePath("tone.wav"), 2.5, 440);
    Run("lame", {"--quiet", files_.filePath("tone.wav"), files_.filePath("tone.mp3")});
    QVERIFY(QFile::exists(files_.filePath("tone.mp3")));
  }
  void cleanupTestCase() {
    InstallMciDriver(nullptr);
  }

  void play_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("pauseAt");  // ms into the play; -1: no pause
    QTest::newRow("WAV") << "tone.wav" << -1;
    QTest::newRow("MP3") << "tone.mp3" << -1;
    QTest::newRow("WAV, paused and resumed") << "tone.wav" << 800;
    QTest::newRow("MP3, paused and resumed") << "tone.mp3" << 800;
  }
  // The length is exact, the position moves (and holds while paused), the end is announced once
  // at the right time, and the tone reaches the sink.
  void play() {
    QFETCH(QString, file);
    QFETCH(int, pauseAt);
    qint64 pausedMs = 0;  // as long as the pause really lasted, which a busy machine stretches
    EngineWindow window;
    TMyMediaPlayer player(window.Handle(), window);
    SinkRecorder recorder(files_.filePath("monitor.raw"));
    QTest::qWait(200);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(player.StartPlay(files_.filePath(file).toStdString()));
    QCOMPARE(player.GetPlayLength(), 2500);
    if (pauseAt >= 0) {
      QTest::qWait(pauseAt);
      QElapsedTimer pause;
      pause.start();
      QVERIFY(player.PausePlay());
      const int held = player.GetPlayPosition();
      QVERIFY2(held > pauseAt - 300 && held < clock.elapsed() + 50, qPrintable(QString::number(held)));
      QTest::qWait(700);
      QCOMPARE(player.GetPlayPosition(), held);
      pausedMs = pause.elapsed();
      QVERIFY(player.ResumePlay());
    }
    QTest::qWait(500);
    const int position = player.GetPlayPosition();
    QVERIFY2(position > 0 && position < 2500, qPrintable(QString::number(position)));
    QTRY_VERIFY_WITH_TIMEOUT(!window.notices.empty(), 5000);
    const qint64 ended = clock.elapsed();
    QVERIFY2(ended >= 2500 + pausedMs - 100 && ended < 2500 + pausedMs + 1000, qPrintable(QString::number(ended)));
    QCOMPARE(window.notices, std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
    QCOMPARE(player.GetPlayPosition(), 2500);
    QVERIFY(player.StopPlay());
    QTest::qWait(200);
    const std::vector<double> heard = recorder.Stop();
    QVERIFY(window.reported.empty());
    QVERIFY2(std::abs(DominantFrequency(heard, 44100) - 440) < 440 * 0.02,
             qPrintable(QString::number(DominantFrequency(heard, 44100))));
    QVERIFY(WindowedPowerAt(heard, 44100, 440) > 100 * WindowedPowerAt(heard, 44100, 1000));
    // All of the file was heard once: a resume from the start or a skip would change this.
    const double heardSeconds = double(Sounding(heard, 44100).size()) / 44100;
    QVERIFY2(std::abs(heardSeconds - 2.5) < 0.1, qPrintable(QString::number(heardSeconds)));
    QCOMPARE(mci_.OpenDeviceCount(), size_t(0));
  }

  // A stop in the middle silences the device at once and sends no notice.
  void stopInTheMiddle() {
    EngineWindow window;
    TMyMediaPlayer player(window.Handle(), window);
    QVERIFY(player.StartPlay(files_.filePath("tone.wav").toStdString()));
    QTest::qWait(500);
    QVERIFY(player.StopPlay());
    SinkRecorder recorder(files_.filePath("after-stop.raw"));
    QTest::qWait(2500);
    QVERIFY(LongestSilence(recorder.Stop(), 44100) > 2.0);
    QVERIFY(window.notices.empty());
  }

  void fileNoDeviceCanOpen() {
    EngineWindow window;
    TMyMediaPlayer player(window.Handle(), window);
    QFile text(files_.filePath("notes.wav"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a sound at all");
    text.close();
    // The device of an earlier playback, which a failed open must not overwrite.
    QVERIFY(player.StartPlay(files_.filePath("tone.wav").toStdString()));
    QVERIFY(player.StopPlay());
    const MCIDEVICEID earlier = player.MciDevice();
    QVERIFY(!player.StartPlay(text.fileName().toStdString()));
    QCOMPARE(window.reported,
             QStringList{"Error|No media device can play this file: it is not a sound file of a known kind."});
    QCOMPARE(player.MciDevice(), earlier);
  }

 private:
  AlsaMci mci_;
  QTemporaryDir files_;
};

QTEST_MAIN(PlaybackPulse)
#include "tst_playback_pulse.moc"
