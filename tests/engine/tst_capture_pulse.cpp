// ctest-labels: pulse threads
// Real capture through ALSA from the test sound server: a tone played into its sink is recorded
// from the sink's monitor by the engine, driven as the main window drives it, with the Qt event
// loop running; sox reads the files.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

#include "core/wav_header.h"
#include "sound/alsa_devices.h"
#include "sound/sound_wavein.h"
#include "support/capture_loss.h"
#include "support/engine_window.h"
#include "support/sound_check.h"

namespace {
struct Capture {
  Capture(int channels, int bits, int rate) : channels(channels), bits(bits), rate(rate) {
    window.player = &player;
    path = dir.filePath("Untitled0.wav");
  }
  bool Start() {
    const bool started = StartRecording(player, WAVE_MAPPER, path.toStdString(), channels, bits, rate);
    span.start();  // after the sound server has taken the stream, which may take a while
    return started;
  }
  bool Pause() {
    runningMs += span.elapsed();
    return player.PauseRecord();
  }
  bool Resume() {
    span.restart();
    return player.ResumeRecord();
  }
  void Stop() {
    runningMs += span.elapsed();
    player.StopRecord();
    QCoreApplication::sendPostedEvents();  // the buffers the stop handed back
  }
  double Seconds() const { return Run("soxi", {"-D", path}).toDouble(); }
  // The file holds what the card delivered while the capture ran, timed here rather than taken
  // from the waits, which a busy machine stretches: within 50 ms, the last sound before the stop
  // included. PipeWire's graph runs in blocks (2048 frames at 48 kHz, 43 ms, in the test server),
  // and a start or a resume begins on a block's edge, so there a block more may come or go.
  bool HoldsTheTimeItRan() const {
    const double seconds = Seconds();
    const double tolerance = qEnvironmentVariableIsSet("PIPEWIRE_RUNTIME_DIR") ? 0.05 + 0.043 : 0.05;
    const bool holds = std::abs(seconds - runningMs / 1000.0) <= tolerance;
    if (!holds) qWarning("%.3f s recorded while it ran %lld ms", seconds, static_cast<long long>(runningMs));
    return holds;
  }
  // Nothing silent for 50 ms: a gap in the take, or a tone that did not play.
  bool WithoutSilence(const std::vector<double>& samples) const {
    const SilentStretch silence = LongestSilentStretch(samples, rate);
    if (silence.seconds >= 0.05)
      qWarning("%.3f s of silence from %.3f s of %.3f s", silence.seconds, silence.start, double(samples.size()) / rate);
    return silence.seconds < 0.05;
  }
  QString Format() const {
    return Run("soxi", {"-r", path}) + " Hz " + Run("soxi", {"-b", path}) + " bits " + Run("soxi", {"-c", path}) + " ch";
  }
  std::vector<double> Samples() const {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return FirstChannel(file.readAll().mid(kWaveHeaderSize), channels, bits);
  }

  const int channels, bits, rate;
  QTemporaryDir dir;
  QString path;
  QElapsedTimer span;
  qint64 runningMs = 0;
  EngineWindow window;
  TMyMediaPlayer player{window.Handle(), window};
};

void AddFormats() {
  QTest::addColumn<int>("channels");
  QTest::addColumn<int>("bits");
  QTest::addColumn<int>("rate");
  QTest::newRow("44.1 kHz 16-bit stereo") << 2 << 16 << 44100;
  QTest::newRow("11.025 kHz 8-bit mono") << 1 << 8 << 11025;
}
}  // namespace

class CapturePulse : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    waveIn_ = std::make_unique<SoundWaveIn>(devices_, nullptr);
    InstallWaveInDriver(waveIn_.get());
    QVERIFY(tones_.isValid());
    MakeTone(tones_.filePath("440.wav"), 30, 440);
    MakeTone(tones_.filePath("1000.wav"), 30, 1000);
  }
  void cleanupTestCase() {
    InstallWaveInDriver(nullptr);
  }

  void threeSeconds_data() { AddFormats(); }
  void threeSeconds() {
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, rate);
    SinkPlayer tone(tones_.filePath("440.wav"));
    QTest::qWait(300);
    Capture capture(channels, bits, rate);
    QVERIFY(capture.Start());
    QTest::qWait(3000);
    capture.Stop();
    QVERIFY(capture.window.reported.empty());
    QCOMPARE(capture.Format(), QString("%1 Hz %2 bits %3 ch").arg(rate).arg(bits).arg(channels));
    QVERIFY(capture.HoldsTheTimeItRan());
    QCOMPARE(capture.player.GetRecordedDuration(), static_cast<int>(capture.Seconds()) * 1000);
    const std::vector<double> samples = capture.Samples();
    QVERIFY2(std::abs(DominantFrequency(samples, rate) - 440) < 440 * 0.02,
             qPrintable(QString::number(DominantFrequency(samples, rate))));
    QVERIFY(capture.WithoutSilence(samples));
  }

  // A tone of another pitch plays only while the capture is paused: the file holds the parts
  // before and after back to back, without it and without a gap.
  void pauseAndResume_data() { AddFormats(); }
  void pauseAndResume() {
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, rate);
    auto tone = std::make_unique<SinkPlayer>(tones_.filePath("440.wav"));
    QTest::qWait(300);
    Capture capture(channels, bits, rate);
    QVERIFY(capture.Start());
    QTest::qWait(1000);
    QVERIFY(capture.Pause());
    const int paused = capture.player.GetRecordPosition();
    tone = std::make_unique<SinkPlayer>(tones_.filePath("1000.wav"));
    QTest::qWait(1000);
    QCOMPARE(capture.player.GetRecordPosition(), paused);
    tone = std::make_unique<SinkPlayer>(tones_.filePath("440.wav"));
    QTest::qWait(300);
    QVERIFY(capture.Resume());
    QTest::qWait(1000);
    capture.Stop();
    QVERIFY(capture.HoldsTheTimeItRan());
    const std::vector<double> samples = capture.Samples();
    QVERIFY(WindowedPowerAt(samples, rate, 1000) < WindowedPowerAt(samples, rate, 440) * 1e-4);  // 3 ms of it would show
    QVERIFY(capture.WithoutSilence(samples));
  }

  // Two seconds without the event loop, far longer than the three queued buffers last: the
  // capture thread keeps every sample and the late buffers are filled from what it kept.
  void busyWindowLosesNothing() {
    SinkPlayer tone(tones_.filePath("440.wav"));
    QTest::qWait(300);
    Capture capture(2, 16, 44100);
    QVERIFY(capture.Start());
    QTest::qWait(500);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    QTest::qWait(500);
    QCOMPARE(LostBytes(*waveIn_, capture.player.WaveIn()), uint64_t{0});
    capture.Stop();
    QVERIFY(capture.HoldsTheTimeItRan());
    const std::vector<double> samples = capture.Samples();
    QVERIFY(std::abs(DominantFrequency(samples, 44100) - 440) < 440 * 0.02);
    QVERIFY(capture.WithoutSilence(samples));
  }

 private:
  // ALSA's default device, which the sound server serves.
  CaptureDevices devices_{{{"default", AlsaCaptureDevice("Default capture device", "default", "default", 0xFFFFF)}}};
  std::unique_ptr<SoundWaveIn> waveIn_;
  QTemporaryDir tones_;
};

QTEST_MAIN(CapturePulse)
#include "tst_capture_pulse.moc"
