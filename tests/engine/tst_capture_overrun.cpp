// ctest-labels: threads
// A card that overruns in the middle of a recording, the way hardware does when the system keeps
// the reader from running: ALSA itself loads our counting capture plugin, whose frames carry
// their own numbers, and the engine records from it into a file as the main window drives it.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "core/wav_header.h"
#include "engine_window.h"
#include "platform/alsa/alsa_wavein.h"
#include "support/modal_driver.h"

namespace {
constexpr int kRate = 11025;  // the frame numbers do not wrap within the recording
constexpr int kChannels = 2;
constexpr int kOverrunAtMs = 400;

// Runs of consecutively numbered frames in a recording of the counting source.
struct Run {
  int first;  // number of the run's first frame
  qsizetype frames;
};

std::vector<Run> Runs(const QByteArray& pcm) {
  std::vector<Run> runs;
  const auto* samples = reinterpret_cast<const int16_t*>(pcm.constData());
  const qsizetype frames = pcm.size() / (2 * kChannels);
  for (qsizetype i = 0; i < frames; ++i) {
    const int16_t number = samples[i * kChannels];
    if (samples[i * kChannels + 1] != number) return {};  // the channels must agree
    if (runs.empty() || number != static_cast<int16_t>((runs.back().first + runs.back().frames) % 32768))
      runs.push_back({number, 0});
    ++runs.back().frames;
  }
  return runs;
}
}  // namespace

class CaptureOverrun : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QVERIFY(config_.isValid());
    // ALSA reads its own configuration and ours, which names the plugin and a PCM that uses it.
    QFile file(config_.filePath("counting.conf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QString("pcm_type.orvellis_counting { lib \"%1\" }\n"
                       "pcm.counting_overrun { type orvellis_counting overrun_at_ms %2 }\n")
                   .arg(ORVELLIS_COUNTING_PLUGIN)
                   .arg(kOverrunAtMs)
                   .toUtf8());
    file.close();
    qputenv("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + file.fileName().toUtf8());
    waveIn_ = std::make_unique<AlsaWaveIn>(std::vector<AlsaCaptureDevice>{
        {"Counting source", "counting_overrun", "", 0}});
    InstallWaveInDriver(waveIn_.get());
  }
  void cleanupTestCase() { InstallWaveInDriver(nullptr); }

  // The capture goes on after the overrun: the file holds what came before it and everything
  // from the restart to the stop, each without a gap, and a valid header; the loss is counted.
  void recordingGoesOnAfterAnOverrun() {
    QTemporaryDir dir;
    const std::string path = dir.filePath("Untitled0.wav").toStdString();
    ModalDriver driver;
    EngineWindow window;
    TMyMediaPlayer player(window.Handle());
    window.player = &player;
    CreateWaveFile(kChannels, 16, kRate, path);
    player.FFileName = path;
    WAVEFORMATEX format{};
    player.SetFormat(&format, kChannels, 16, kRate);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(player.StartRecord(0, format));
    QTest::qWait(kOverrunAtMs + 1200);
    QVERIFY(waveIn_->LostBytes(player.FWaveIn) > 0);
    const qint64 ranMs = clock.elapsed();
    player.StopRecord();
    QTest::qWait(100);  // the buffers the stop handed back
    QVERIFY(driver.messages.empty());

    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.size(), kWaveHeaderSize + qsizetype{player.FBytesRecorded});
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 40), player.FBytesRecorded);
    const std::vector<Run> runs = Runs(bytes.mid(kWaveHeaderSize));
    QCOMPARE(runs.size(), size_t(2));
    QCOMPARE(runs[0].first, 0);
    const double beforeMs = runs[0].frames * 1000.0 / kRate;
    QVERIFY2(beforeMs > kOverrunAtMs / 2 && beforeMs <= kOverrunAtMs + 20, qPrintable(QString::number(beforeMs)));
    // After the restart the recording follows the clock to the stop, less the buffer the stop drops.
    const double afterMs = runs[1].frames * 1000.0 / kRate;
    const double restartMs = runs[1].first * 1000.0 / kRate;
    QVERIFY2(afterMs > ranMs - restartMs - 250 && afterMs <= ranMs - restartMs + 20,
             qPrintable(QString("%1 ms from %2 ms, stopped at %3 ms").arg(afterMs).arg(restartMs).arg(ranMs)));
  }

 private:
  QTemporaryDir config_;
  std::unique_ptr<AlsaWaveIn> waveIn_;
};

QTEST_MAIN(CaptureOverrun)
#include "tst_capture_overrun.moc"
