// ctest-labels: threads
// What happens to a card only on real hardware, mid-recording: an overrun, as when the system
// keeps the reader from running, and the card unplugged. ALSA itself loads our counting capture
// plugin, whose frames carry their own numbers, and the engine records from it into a file as the
// main window drives it.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "core/wav_header.h"
#include "sound/alsa_devices.h"
#include "sound/sound_wavein.h"
#include "support/capture_loss.h"
#include "support/cpu_time.h"
#include "support/engine_window.h"

namespace {
constexpr int kRate = 11025;  // the frame numbers do not wrap within a recording
constexpr int kChannels = 2;
constexpr int kOverrunAtMs = 1200;  // past a second, so that the time into the take shows it
constexpr int kUnplugAtMs = 400;
constexpr int kFailAtMs = 400;
constexpr UINT kOverrunningCard = 0;
constexpr UINT kUnpluggedCard = 1;
constexpr UINT kFailingCard = 2;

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

// A recording as the main window makes it, timed from the start to the stop. The card's clock
// starts somewhere within the start, which a loaded machine draws out.
struct Recording {
  explicit Recording(UINT device) {
    window.player = &player;
    clock.start();
    started = StartRecording(player, device, path, kChannels, 16, kRate);
    startMs = clock.elapsed();
  }
  void Stop() {
    ranMs = clock.elapsed();
    player.StopRecord();
    QCoreApplication::sendPostedEvents();  // the buffers the stop handed back
  }
  // The runs of numbered frames in the file, when its size and header agree with the recording.
  std::vector<Run> FileRuns() const {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() != kWaveHeaderSize + qsizetype{player.BytesRecorded()} ||
        qFromLittleEndian<quint32>(bytes.constData() + 40) != player.BytesRecorded()) {
      qWarning("the file does not hold what was recorded");
      return {};
    }
    return Runs(bytes.mid(kWaveHeaderSize));
  }

  QTemporaryDir dir;
  const std::string path = dir.filePath("Untitled0.wav").toStdString();
  EngineWindow window;
  TMyMediaPlayer player{window.Handle(), window};
  QElapsedTimer clock;
  bool started = false;
  qint64 startMs = 0;  // the start's own length
  qint64 ranMs = 0;
};
// The recording's first run: from the start up to the fault, which the reader meets at its next
// turn.
bool RunsFromStartToFault(const Run& run, int faultAtMs) {
  const double ms = run.frames * 1000.0 / kRate;
  if (run.first == 0 && ms > faultAtMs - 200 && ms <= faultAtMs + 20) return true;
  qWarning("a run from frame %d for %.0f ms", run.first, ms);
  return false;
}
}  // namespace

class CaptureCardFaults : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QVERIFY(config_.isValid());
    // ALSA reads its own configuration and ours, which names the plugin and the PCMs that use it.
    QFile file(config_.filePath("counting.conf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QString("pcm_type.orvellis_counting { lib \"%1\" }\n"
                       "pcm.counting_overrun { type orvellis_counting overrun_at_ms %2 }\n"
                       "pcm.counting_unplugged { type orvellis_counting unplug_at_ms %3 }\n"
                       "pcm.counting_failing { type orvellis_counting fail_at_ms %4 }\n")
                   .arg(ORVELLIS_COUNTING_PLUGIN)
                   .arg(kOverrunAtMs)
                   .arg(kUnplugAtMs)
                   .arg(kFailAtMs)
                   .toUtf8());
    file.close();
    qputenv("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + file.fileName().toUtf8());
    devices_.Update({{"overrun", AlsaCaptureDevice("Overrunning card", "counting_overrun")},
                     {"unplugged", AlsaCaptureDevice("Unplugged card", "counting_unplugged")},
                     {"failing", AlsaCaptureDevice("Failing card", "counting_failing")}});
    waveIn_ = std::make_unique<SoundWaveIn>(devices_, nullptr);
    InstallWaveInDriver(waveIn_.get());
  }
  void cleanupTestCase() { InstallWaveInDriver(nullptr); }

  // The capture goes on after the overrun: the file holds what came before it and everything
  // from the restart to the stop, each without a gap, and a valid header; at the stop one
  // message tells how much was lost and when, as the gap in the file shows it.
  void recordingGoesOnAfterAnOverrun() {
    Recording rec(kOverrunningCard);
    QVERIFY(rec.started);
    QTest::qWait(kOverrunAtMs + 1200);
    QVERIFY(LostBytes(*waveIn_, rec.player.WaveIn()) > 0);
    QVERIFY(rec.window.reported.empty());
    rec.Stop();

    const std::vector<Run> runs = rec.FileRuns();
    QCOMPARE(runs.size(), size_t(2));
    QVERIFY(RunsFromStartToFault(runs[0], kOverrunAtMs));
    QCOMPARE(rec.window.reported.size(), 1);
    const QRegularExpressionMatch told =
        QRegularExpression("^Error\\|About (\\d+) ms of sound could not be recorded, (\\d\\d:\\d\\d:\\d\\d) into the "
                           "recording: the system did not let Orvellis take the sound from the card in time\\.$")
            .match(rec.window.reported[0]);
    QVERIFY2(told.hasMatch(), qPrintable(rec.window.reported[0]));
    const double gapMs = (runs[1].first - runs[0].frames) * 1000.0 / kRate;
    QVERIFY2(std::abs(told.captured(1).toInt() - gapMs) <= 25, qPrintable(QString("%1 ms lost").arg(gapMs)));
    QCOMPARE(told.captured(2), QString("00:00:01"));
    // After the restart the recording follows the clock to the stop, its last sound included.
    const double afterMs = runs[1].frames * 1000.0 / kRate;
    const double restartMs = runs[1].first * 1000.0 / kRate;
    QVERIFY2(afterMs > rec.ranMs - rec.startMs - restartMs - 50 && afterMs <= rec.ranMs - restartMs + 20,
             qPrintable(QString("%1 ms from %2 ms, stopped at %3 ms, started within %4 ms")
                            .arg(afterMs)
                            .arg(restartMs)
                            .arg(rec.ranMs)
                            .arg(rec.startMs)));
  }

  // Unplugged: every frame captured until then is in the file, without a gap, the buffer being
  // filled too; one message says why the recording stopped growing; the stop ends it quietly.
  void unpluggedCardKeepsWhatItCaptured() {
    Recording rec(kUnpluggedCard);
    QVERIFY(rec.started);
    QTRY_COMPARE(rec.window.reported.size(), 1);
    QCOMPARE(rec.window.reported[0],
             QString("Error|The sound input device is not there: it was unplugged, or no driver is installed for it."));
    const int position = rec.player.GetRecordPosition();
    QTest::qWait(300);
    QCOMPARE(rec.player.GetRecordPosition(), position);
    rec.Stop();
    QCOMPARE(rec.window.reported.size(), 1);

    const std::vector<Run> runs = rec.FileRuns();
    QCOMPARE(runs.size(), size_t(1));
    QVERIFY(RunsFromStartToFault(runs[0], kUnplugAtMs));
    QCOMPARE(position, static_cast<int>(runs[0].frames * 1000 / kRate));
  }

  void failingCardEndsTheTake_data() {
    QTest::addColumn<bool>("stopWhileFailing");
    QTest::newRow("the take ends by itself") << false;
    QTest::newRow("Stop while the card fails") << true;
  }
  // A card that fails for good, as one whose sound server died: the reader neither spins nor
  // holds up a stop, and a short while later the take ends as an unplugged one does, with every
  // frame captured until then in the file and one message.
  void failingCardEndsTheTake() {
    QFETCH(bool, stopWhileFailing);
    const double cpuBefore = ProcessCpuSeconds();
    Recording rec(kFailingCard);
    QVERIFY(rec.started);
    if (stopWhileFailing) {
      QTest::qWait(kFailAtMs + 500);
      QVERIFY(rec.window.reported.empty());
    } else {
      QTRY_COMPARE_WITH_TIMEOUT(rec.window.reported.size(), 1, 5000);
      QCOMPARE(rec.window.reported[0],
               QString("Error|The sound input device is not there: it was unplugged, or no driver is installed for it."));
      QVERIFY(rec.player.RecordingHalted());
    }
    const double cpuShare = (ProcessCpuSeconds() - cpuBefore) / (rec.clock.elapsed() / 1000.0);
    QVERIFY2(cpuShare < 0.3, qPrintable(QString("%1 of a core while the card failed").arg(cpuShare)));
    QElapsedTimer stop;
    stop.start();
    rec.Stop();
    QVERIFY2(stop.elapsed() < 300, qPrintable(QString("the stop took %1 ms").arg(stop.elapsed())));
    QVERIFY(rec.window.reported.size() <= 1);

    const std::vector<Run> runs = rec.FileRuns();
    QCOMPARE(runs.size(), size_t(1));
    QVERIFY(RunsFromStartToFault(runs[0], kFailAtMs));
  }

 private:
  QTemporaryDir config_;
  CaptureDevices devices_;
  std::unique_ptr<SoundWaveIn> waveIn_;
};

QTEST_MAIN(CaptureCardFaults)
#include "tst_capture_card_faults.moc"
