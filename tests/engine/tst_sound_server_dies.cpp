// ctest-labels: pulse threads
// The sound server dies in the middle of a take or a playback, as when it crashes, or stands
// still when the take ends: the engine, driven as the main window drives it, ends what it was
// doing with one report, keeps the file whole, and answers at once. The test starts a server of
// its own to kill; the one the other tests share is never touched.
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "core/wav_header.h"
#include "sound/alsa_devices.h"
#include "sound/alsa_mci.h"
#include "sound/sound_wavein.h"
#include "support/cpu_time.h"
#include "support/engine_window.h"
#include "support/file_contents.h"
#include "support/private_sound_server.h"
#include "support/sound_check.h"

namespace {
// Drivers on the private server, installed for one test.
struct InstalledDrivers {
  InstalledDrivers() {
    InstallWaveInDriver(&waveIn);
    InstallMciDriver(&mci);
  }
  ~InstalledDrivers() {
    InstallWaveInDriver(nullptr);
    InstallMciDriver(nullptr);
  }
  static CaptureDevice ServerSink() {
    CaptureDevice device;
    device.name = "Private server's sink";
    device.input = ServerInput::kSource;
    device.source = "private_null.monitor";
    return device;
  }
  // Through ALSA's pulse plugin, and a source of the server through its own client library.
  CaptureDevices devices{{{"pulse", AlsaCaptureDevice("Private server", "pulse")}, {"monitor", ServerSink()}}};
  PulseServerWatch watch;
  SoundWaveIn waveIn{devices, &watch};
  AlsaMci mci;
};
// A take on a server of the test's own: the server first, so that the drivers find it.
struct TakeOnPrivateServer {
  TakeOnPrivateServer() { window.player = &player; }
  PrivateSoundServer server;
  InstalledDrivers drivers;
  QTemporaryDir folder;
  const std::string path = folder.filePath("Untitled0.wav").toStdString();
  EngineWindow window;
  TMyMediaPlayer player{window.Handle(), window};
};

// Whole: all that was recorded, under a header that counts it.
void CheckFileWhole(const std::string& path, TMyMediaPlayer& player) {
  const QByteArray bytes = FileContents(path);
  const WaveHeader header = BuildWaveHeader(2, 16, 44100, player.BytesRecorded());
  QCOMPARE(bytes.left(kWaveHeaderSize), QByteArray(reinterpret_cast<const char*>(header.data()), kWaveHeaderSize));
  QCOMPARE(qint64(bytes.size()), qint64(kWaveHeaderSize) + player.BytesRecorded());
}
}  // namespace

class SoundServerDies : public QObject {
  Q_OBJECT
 private slots:
  // The server dies a second into the take: a short while later the take ends as an unplugged
  // one does, without a core spinning meanwhile; a Stop at any time answers at once.
  void takeEnds_data() {
    QTest::addColumn<UINT>("device");
    QTest::addColumn<bool>("stopAtOnce");
    QTest::newRow("ALSA, the take ends by itself") << 0u << false;
    QTest::newRow("ALSA, Stop right after") << 0u << true;
    QTest::newRow("named source, the take ends by itself") << 1u << false;
    QTest::newRow("named source, Stop right after") << 1u << true;
  }
  void takeEnds() {
    QFETCH(UINT, device);
    QFETCH(bool, stopAtOnce);
    TakeOnPrivateServer take;
    auto& [server, drivers, folder, path, window, player] = take;
    QVERIFY2(server.Running(), qPrintable(server.Log()));
    QVERIFY(StartRecording(player, device, path, 2, 16, 44100));
    QTRY_VERIFY_WITH_TIMEOUT(player.BytesRecorded() >= 176400, 10000);

    const double cpuBefore = ProcessCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    server.Kill();
    if (!stopAtOnce) {
      QTRY_COMPARE_WITH_TIMEOUT(window.reported.size(), 1, 5000);
      QCOMPARE(window.reported[0],
               QString("Error|The sound input device is not there: it was unplugged, or no driver is installed for it."));
      QVERIFY(player.RecordingHalted());
      // Over a second at least: a take on a source of the server ends at once, and the little
      // work of its end over a few milliseconds would look like a core spinning.
      QTest::qWait(std::max<int>(0, 1000 - static_cast<int>(clock.elapsed())));
      const double cpuShare = (ProcessCpuSeconds() - cpuBefore) / (clock.elapsed() / 1000.0);
      QVERIFY2(cpuShare < 0.3, qPrintable(QString("%1 of a core while the device failed").arg(cpuShare)));
    }
    clock.restart();
    QVERIFY(player.StopRecord());
    // At worst the wait for sound still on its way, then the patience with a client library that
    // hangs on its dead server (it sometimes does, when a fragment was half read).
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString("the stop took %1 ms").arg(clock.elapsed())));
    QCoreApplication::sendPostedEvents();

    // All that came before the server died.
    CheckFileWhole(path, player);
    if (QTest::currentTestFailed()) return;
    QVERIFY(player.BytesRecorded() >= 176400);
    // The one message, and no other; but for the start's lack of sound when the server's idle
    // null sink had rendered ahead (told once it settled, which the kill may come before).
    const QStringList others = window.reported.filter(QRegularExpression("^(?!Error\\|About \\d+ ms of sound could not "
                                                                         "be recorded, 00:00:00 into the recording)"));
    QVERIFY2(others.size() <= 1, qPrintable(window.reported.join(" / ")));
  }

  // The server stands still at the Stop and answers only once the take is closed: the Stop
  // answers in time, the file is whole, and the late answers find nothing of the take freed (the
  // address sanitizer's run catches a write into a closed recording).
  void lateAnswersAfterTheTake() {
    TakeOnPrivateServer take;
    auto& [server, drivers, folder, path, window, player] = take;
    QVERIFY2(server.Running(), qPrintable(server.Log()));
    QVERIFY(StartRecording(player, 1, path, 2, 16, 44100));
    QTRY_VERIFY_WITH_TIMEOUT(player.BytesRecorded() >= 88200, 10000);
    server.StandStill(true);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(player.StopRecord());
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString("the stop took %1 ms").arg(clock.elapsed())));
    server.StandStill(false);
    QTest::qWait(500);
    QCoreApplication::sendPostedEvents();
    CheckFileWhole(path, player);
  }

  // The server dies in the middle of a playback: a short while later the play ends with a
  // failure notice, which the engine reports, instead of standing still; Stop answers at once.
  void playbackEnds() {
    PrivateSoundServer server;
    QVERIFY2(server.Running(), qPrintable(server.Log()));
    InstalledDrivers drivers;
    QTemporaryDir folder;
    MakeTone(folder.filePath("tone.wav"), 10, 440);
    EngineWindow window;
    TMyMediaPlayer player(window.Handle(), window);
    window.player = &player;
    QVERIFY(player.StartPlay(folder.filePath("tone.wav").toStdString()));
    QTRY_VERIFY_WITH_TIMEOUT(player.GetPlayPosition() > 500, 10000);
    QElapsedTimer clock;
    clock.start();
    server.Kill();
    QTRY_VERIFY_WITH_TIMEOUT(!window.notices.empty(), 5000);
    QCOMPARE(window.notices, std::vector<WPARAM>{MCI_NOTIFY_FAILURE});
    player.OnPlayEnded(window.notices[0]);  // as the window hands the notice on
    QCOMPARE(window.reported, QStringList{"Error|The sound output device stopped working: the playback has ended."});
    clock.restart();
    QVERIFY(player.StopPlay());
    QVERIFY2(clock.elapsed() < 300, qPrintable(QString("the stop took %1 ms").arg(clock.elapsed())));
  }
};

QTEST_MAIN(SoundServerDies)
#include "tst_sound_server_dies.moc"
