// ctest-labels: threads
// Capture on the virtual sound card: the buffer cycle, pause and resume, stop, the peak, the
// position and duration, every failure message, and the file when writing fails or fills up or
// does not reach the disk. The take's writer thread writes the file: what it is to show mid-take
// is waited for.
#include <sys/resource.h>

#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <memory>

#include "core/peak.h"
#include "core/wav_header.h"
#include "engine/wave_file.h"
#include "support/engine_window.h"
#include "support/file_contents.h"
#include "support/watched_disk.h"
#include "virtual_card/virtual_sound_card.h"

namespace {
// Every byte of a stream is known from its offset, so a file shows any gap, repeat or reorder.
uint8_t Pattern(uint64_t offset) { return static_cast<uint8_t>(offset * 7 + offset / 251); }

QByteArray PatternBytes(uint64_t from, uint64_t count) {
  QByteArray bytes(static_cast<qsizetype>(count), '\0');
  for (uint64_t i = 0; i < count; ++i) bytes[static_cast<qsizetype>(i)] = static_cast<char>(Pattern(from + i));
  return bytes;
}

QByteArray HeaderBytes(int channels, int bits, int rate, uint32_t dataSize) {
  const WaveHeader header = BuildWaveHeader(channels, bits, rate, dataSize);
  return QByteArray(reinterpret_cast<const char*>(header.data()), kWaveHeaderSize);
}

// A recording as the main window makes it, on a card whose device 0 captures Pattern.
struct Recording {
  explicit Recording(int channels = 2, int bits = 16, int rate = 44100)
      : channels(channels), bits(bits), rate(rate), path(dir.filePath("Untitled0.wav")) {
    card.AddDevice("Card", 0xFFFFF);
    card.waveIn.devices[0].samples = Pattern;
    window.player = player.get();
  }

  bool Start(UINT device = 0, bool createFile = true) {
    return StartRecording(*player, device, path.toStdString(), channels, bits, rate, createFile);
  }

  // Time passes in steps, and the window handles what the device posted after each.
  void Run(int ms, int step = 10) {
    for (int done = 0; done < ms; done += step) {
      card.Advance(std::min(step, ms - done));
      QCoreApplication::sendPostedEvents();
    }
  }

  QByteArray File() const { return FileContents(path); }
  QByteArray Data() const { return File().mid(kWaveHeaderSize); }
  QByteArray Header() const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(kWaveHeaderSize) : QByteArray();
  }
  QByteArray FinalHeader() const { return HeaderBytes(channels, bits, rate, player->BytesRecorded()); }
  uint64_t BytesIn(int ms) const {
    return uint64_t{static_cast<uint32_t>(ms)} * rate / 1000 * BlockAlign(channels, bits);
  }

  const int channels, bits, rate;
  QTemporaryDir dir;
  QString path;
  VirtualSoundCard card;
  EngineWindow window;
  std::unique_ptr<TMyMediaPlayer> player = std::make_unique<TMyMediaPlayer>(window.Handle(), window);
};

// Lowers the process's file size limit for one test; writes past it fail with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, SIG_DFL);
  }

 private:
  rlimit saved_{};
};

}  // namespace

class CaptureEngine : public QObject {
  Q_OBJECT
 private slots:
  void peak_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("peak");
    const auto filled = [](int size, char byte, int at = -1, char other = 0) {
      QByteArray data(size, byte);
      if (at >= 0) data[at] = other;
      return data;
    };
    QTest::newRow("8-bit, nothing above the midpoint") << 8 << filled(100, 127) << 0;
    QTest::newRow("8-bit, 255") << 8 << filled(100, char(128), 5, char(255)) << 127;
    QTest::newRow("8-bit, largest at index 99") << 8 << filled(200, char(128), 99, char(200)) << 72;
    QTest::newRow("8-bit, index 100 not looked at") << 8 << filled(200, char(128), 100, char(255)) << 0;
    QTest::newRow("8-bit, no bytes") << 8 << QByteArray() << 0;
    QTest::newRow("16-bit, -32768") << 16 << QByteArray::fromHex("00000080") << 32767;
    QTest::newRow("16-bit, 32767") << 16 << QByteArray::fromHex("FF7F0000") << 32767;
    QTest::newRow("16-bit, only -1") << 16 << filled(200, char(0xFF)) << 0;
    QTest::newRow("16-bit, -2 folds to 1") << 16 << QByteArray::fromHex("FEFF") << 1;
    QTest::newRow("16-bit, odd n ignores the last byte") << 16 << QByteArray::fromHex("0100FF") << 1;
    QTest::newRow("16-bit, sample 99 counts") << 16 << filled(400, 0, 199, 0x03) << 768;
    QTest::newRow("16-bit, sample 100 not looked at") << 16 << filled(400, 0, 201, 0x7F) << 0;
  }
  void peak() {
    QFETCH(int, bits);
    QFETCH(QByteArray, data);
    QFETCH(int, peak);
    QCOMPARE(MeasurePeak(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()), bits),
             peak);
  }

  // Full buffers are written and replaced; the device holds three all the time; the stop hands
  // back the partly filled buffer, and its sound is part of the recording.
  void bufferCycle() {
    Recording rec;
    QVERIFY(rec.Start());
    QCOMPARE(rec.Header(), HeaderBytes(2, 16, 44100, 0));
    rec.Run(1000);
    const int full = 176400 / 4096;
    QCOMPARE(rec.window.returnedBytes, std::vector<DWORD>(full, 4096));
    QCOMPARE(rec.player->BytesRecorded(), DWORD(full * 4096));
    QCOMPARE(rec.player->GetRecordPosition(), 1000);
    QVERIFY(rec.player->StopRecord());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(std::vector<DWORD>(rec.window.returnedBytes.begin() + full, rec.window.returnedBytes.end()),
             (std::vector<DWORD>{176400 - full * 4096, 0, 0}));
    QCOMPARE(rec.player->BytesRecorded(), DWORD(176400));
    QCOMPARE(rec.Header(), rec.FinalHeader());
    QCOMPARE(rec.Data(), PatternBytes(0, 176400));
    QCOMPARE(rec.player->GetRecordedDuration(), 1000);
    QVERIFY(rec.window.reported.empty());
  }

  void stopKeepsEverySound_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("handledMs");  // of sound the window took as it came
    QTest::addColumn<int>("busyMs");     // then of sound that came while the window was busy
    QTest::newRow("44.1 kHz 16-bit stereo") << 2 << 16 << 44100 << 1000 << 0;
    QTest::newRow("11.025 kHz 8-bit mono, a third of a second in the last buffer") << 1 << 8 << 11025 << 3300 << 0;
    QTest::newRow("96 kHz 16-bit stereo") << 2 << 16 << 96000 << 500 << 0;
    QTest::newRow("22.05 kHz 16-bit mono, less than a buffer") << 1 << 16 << 22050 << 50 << 0;
    QTest::newRow("a burst, more than the queued buffers hold") << 2 << 16 << 44100 << 100 << 200;
    QTest::newRow("a burst, 11.025 kHz 8-bit mono") << 1 << 8 << 11025 << 100 << 1500;
  }
  // Everything captured up to the stop is in the file, in order, the partly filled last buffer
  // and sound that came in a burst just before the stop included: a take held H seconds lasts H.
  void stopKeepsEverySound() {
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(int, handledMs);
    QFETCH(int, busyMs);
    Recording rec(channels, bits, rate);
    QVERIFY(rec.Start());
    rec.Run(handledMs);
    rec.card.Advance(busyMs);  // the window handles none of it before the stop
    QVERIFY(rec.player->StopRecord());
    QCoreApplication::sendPostedEvents();
    const uint64_t captured = rec.BytesIn(handledMs + busyMs);
    QCOMPARE(rec.player->BytesRecorded(), DWORD(captured));
    QCOMPARE(rec.File().size(), qsizetype(kWaveHeaderSize + captured));
    QCOMPARE(rec.Header(), rec.FinalHeader());
    QCOMPARE(rec.Data(), PatternBytes(0, captured));
    QCOMPARE(rec.player->GetRecordedDuration(), (handledMs + busyMs) / 1000 * 1000);
    QVERIFY(rec.window.reported.empty());
  }

  void pause_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("before");  // ms captured before the pause
    QTest::addColumn<int>("after");   // ms captured after the resume; -1: stopped while paused
    QTest::newRow("resumed, 44.1 kHz 16-bit stereo") << 2 << 16 << 44100 << 100 << 100;
    QTest::newRow("resumed at once") << 2 << 16 << 44100 << 100 << 0;
    QTest::newRow("stopped while paused") << 2 << 16 << 44100 << 100 << -1;
    QTest::newRow("odd data, 11.025 kHz 8-bit mono") << 1 << 8 << 11025 << 1 << -1;
  }
  // The buffer handed back by the pause is written like any other, and while paused the file on
  // the disk holds the whole take with its header; the paused time adds nothing and the position
  // holds; what follows the resume joins on without a gap.
  void pause() {
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(int, before);
    QFETCH(int, after);
    Recording rec(channels, bits, rate);
    QVERIFY(rec.Start());
    rec.Run(before, 1);
    QVERIFY(rec.player->PauseRecord());
    QCoreApplication::sendPostedEvents();
    const uint64_t beforeBytes = rec.BytesIn(before);
    QCOMPARE(rec.player->BytesRecorded(), DWORD(beforeBytes));
    QTRY_COMPARE(rec.File().size(), qsizetype(kWaveHeaderSize + beforeBytes));
    QTRY_COMPARE(rec.Header(), rec.FinalHeader());
    const size_t returned = rec.window.returnedBytes.size();
    const int position = rec.player->GetRecordPosition();
    rec.Run(500);
    QCOMPARE(rec.window.returnedBytes.size(), returned);
    QCOMPARE(rec.player->GetRecordPosition(), position);
    uint64_t afterBytes = 0;
    if (after >= 0) {
      QVERIFY(rec.player->ResumeRecord());
      rec.Run(after);
      afterBytes = rec.BytesIn(after);
    }
    QVERIFY(rec.player->StopRecord());
    QCoreApplication::sendPostedEvents();
    const uint64_t total = beforeBytes + afterBytes;
    QCOMPARE(rec.player->BytesRecorded(), DWORD(total));
    QCOMPARE(rec.File().size(), qsizetype(kWaveHeaderSize + total));
    QCOMPARE(rec.Header(), rec.FinalHeader());
    QCOMPARE(rec.Data(), PatternBytes(0, total));
    QVERIFY(rec.window.reported.empty());
  }

  // Buffers handed back empty change neither the peak, nor the file, nor the count; the reset
  // of a running capture gets them replaced, the stop does not.
  void emptyBuffers() {
    Recording rec(2, 16, 96000);
    QVERIFY(rec.Start());
    rec.Run(32);  // fills the three queued buffers exactly, and leaves their replacements empty
    const int peakBefore = rec.player->GetPeak();
    QVERIFY(peakBefore > 0);
    rec.window.returnedBytes.clear();
    waveInReset(rec.player->WaveIn());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(rec.window.returnedBytes, (std::vector<DWORD>{0, 0, 0}));
    QCOMPARE(rec.player->GetPeak(), peakBefore);
    QCOMPARE(rec.player->BytesRecorded(), DWORD(rec.BytesIn(32)));
    waveInStart(rec.player->WaveIn());
    rec.Run(96);  // nine buffers more, again none of them partly filled
    QCOMPARE(rec.player->BytesRecorded(), DWORD(rec.BytesIn(128)));
    const int peak = rec.player->GetPeak();
    rec.player->StopRecord();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(rec.player->BytesRecorded(), DWORD(rec.BytesIn(128)));
    QCOMPARE(rec.player->GetPeak(), peak);
    QCOMPARE(rec.Header(), rec.FinalHeader());
    QVERIFY(rec.window.reported.empty());  // a replacement on the closed device would have failed aloud
  }

  // The header on disk follows the recording about once a second, so a recorder that is killed
  // leaves a file that tells how much sound it holds.
  void headerFollowsTheRecording() {
    Recording rec;
    QVERIFY(rec.Start());
    for (int second = 1; second <= 3; ++second) {
      rec.Run(1000);
      const qint64 recorded = rec.player->BytesRecorded();
      const auto headerCount = [&rec] { return qint64(qFromLittleEndian<quint32>(rec.Header().constData() + 40)); };
      QTRY_VERIFY2(headerCount() > recorded - 176400, qPrintable(QString("%1 of %2").arg(headerCount()).arg(recorded)));
      const QByteArray file = rec.File();
      const qint64 told = qFromLittleEndian<quint32>(file.constData() + 40);
      QVERIFY(told <= recorded);
      QCOMPARE(file.left(kWaveHeaderSize), HeaderBytes(2, 16, 44100, static_cast<uint32_t>(told)));
      QCOMPARE(file.mid(kWaveHeaderSize, told), PatternBytes(0, static_cast<uint64_t>(told)));
    }
  }

  // What the header counts is on the disk itself, so a power cut keeps the take up to the last
  // second: the header and its sound are synced about once a second, at Pause and at Stop.
  void takeReachesTheDisk() {
    Recording rec;
    WatchedDisk disk(rec.path);
    QVERIFY(rec.Start());
    for (int second = 1; second <= 2; ++second) {
      rec.Run(1100);  // a second's sound in whole buffers
      QTRY_COMPARE(disk.Syncs().count, second);
      const DiskSyncs synced = disk.Syncs();
      QCOMPARE(synced.headerCount, qFromLittleEndian<quint32>(rec.Header().constData() + 40));
      QVERIFY(synced.size >= kWaveHeaderSize + qint64(synced.headerCount));
    }
    const auto syncedWhole = [&rec, &disk] {
      const DiskSyncs synced = disk.Syncs();
      return synced.size == rec.File().size() && synced.headerCount == rec.player->BytesRecorded();
    };
    rec.Run(300);
    QVERIFY(rec.player->PauseRecord());
    QCoreApplication::sendPostedEvents();
    QTRY_VERIFY(syncedWhole());
    QVERIFY(rec.player->ResumeRecord());
    rec.Run(300);
    QVERIFY(rec.player->StopRecord());
    QCoreApplication::sendPostedEvents();
    QVERIFY(syncedWhole());
    QVERIFY(rec.window.reported.empty());
  }

  void failedSync_data() {
    QTest::addColumn<int>("failingFrom");  // ms into the take, which lasts 1.5 s (its first sync after 1.02 s)
    QTest::newRow("the first second's") << 0;
    QTest::newRow("at the stop") << 1500;
  }
  // A disk that does not take the sound (a stick pulled out, a network share gone) is told once,
  // at the sync that meets it, and the take stores no more; the final header still goes out.
  void failedSync() {
    QFETCH(int, failingFrom);
    Recording rec;
    WatchedDisk disk(rec.path);
    QVERIFY(rec.Start());
    rec.Run(failingFrom);
    if (failingFrom >= 1100) QTRY_COMPARE(disk.Syncs().count, 1);  // the first second's is on the disk
    disk.FailSyncs(EIO);
    rec.Run(1500 - failingFrom);
    QTRY_COMPARE(rec.player->RecordingHalted(), failingFrom < 1100);
    rec.player->StopRecord();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(rec.window.reported, QStringList{"Error|Can't write to the wave file (Input/output error). The "
                                              "recording keeps only what was written before."});
    QCOMPARE(rec.Header(), rec.FinalHeader());
    QCOMPARE(rec.Data(), PatternBytes(0, rec.player->BytesRecorded()));
  }

  void unpluggedCard_data() {
    QTest::addColumn<int>("handledMs");  // of sound the window took as it came
    QTest::addColumn<int>("busyMs");     // then of sound that came while the window was busy
    QTest::newRow("while buffers are queued") << 100 << 0;
    QTest::newRow("while the window was busy") << 50 << 300;
  }
  // A card unplugged in the middle of a take: all it captured is in the file, the buffer it was
  // filling too; one message says why the recording stopped growing; the stop ends it quietly.
  void unpluggedCard() {
    QFETCH(int, handledMs);
    QFETCH(int, busyMs);
    Recording rec;
    QVERIFY(rec.Start());
    rec.Run(handledMs);
    rec.card.Advance(busyMs);
    rec.card.waveIn.Unplug();
    rec.Run(500);
    QCOMPARE(rec.player->GetRecordPosition(), handledMs + busyMs);
    QVERIFY(rec.player->RecordingHalted());  // its owner ends the take
    QCOMPARE(rec.window.reported, QStringList{"Error|The sound input device is not there: it was unplugged, or no "
                                            "driver is installed for it."});
    QVERIFY(rec.player->StopRecord());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(rec.window.reported.size(), 1);
    const uint64_t captured = rec.BytesIn(handledMs + busyMs);
    QCOMPARE(rec.player->BytesRecorded(), DWORD(captured));
    QCOMPARE(rec.Header(), rec.FinalHeader());
    QCOMPARE(rec.Data(), PatternBytes(0, captured));
  }

  void lostSoundIsTold_data() {
    QTest::addColumn<int>("stepMs");  // the card hands its sound over at once, or in these steps
    QTest::newRow("in one go") << 62000;
    QTest::newRow("a tenth of a second at a time") << 100;
  }
  // Sound the device could not keep is told once, when the take ends: how much, and when. Here
  // the window is busy for 62 s at 11.025 kHz 8-bit mono; the queued buffers take 9455 bytes,
  // the device keeps 60 s (661500 bytes), and the remaining 12595 bytes (1142 ms) are lost after
  // 694575 - 12595 bytes, 61.9 s into the take: one gap, however many deliveries it dropped.
  void lostSoundIsTold() {
    QFETCH(int, stepMs);
    Recording rec(1, 8, 11025);
    QVERIFY(rec.Start());
    rec.Run(1000);
    for (int busy = 0; busy < 62000; busy += stepMs) rec.card.Advance(stepMs);
    QCoreApplication::sendPostedEvents();  // the window takes all the device kept, before more comes
    rec.Run(500);
    QVERIFY(rec.window.reported.empty());
    QVERIFY(rec.player->StopRecord());
    QCOMPARE(rec.window.reported,
             QStringList{"Error|About 1142 ms of sound could not be recorded, 00:01:01 into the recording: the "
                         "system did not let Orvellis take the sound from the card in time."});
    QCOMPARE(rec.player->BytesRecorded(), DWORD(rec.BytesIn(63500) - 12595));
    QCOMPARE(rec.Header(), rec.FinalHeader());
  }

  void stallIsTold_data() {
    QTest::addColumn<int>("stallMs");  // 0: none
    QTest::addColumn<int>("keptMs");   // of it, by the sound server
    QTest::addColumn<int>("afterMs");  // of recording after it, before the stop
    QTest::addColumn<QString>("told");
    const QString lost = "Error|About %1 ms of sound could not be recorded, %2 into the recording: the system did not "
                         "let Orvellis take the sound from the card in time.";
    QTest::newRow("no stall, as long a take") << 0 << 0 << 32000 << "";
    QTest::newRow("a stall the server bridges") << 20000 << 20000 << 2000 << "";
    QTest::newRow("a stall longer than the server keeps") << 30000 << 24000 << 2000 << lost.arg(6000).arg("00:00:26");
    QTest::newRow("a stall where the server keeps nothing") << 30000 << 0 << 2000 << lost.arg(30000).arg("00:00:02");
    QTest::newRow("stopped right after the stall") << 30000 << 24000 << 0 << lost.arg(6000).arg("00:00:26");
  }
  // The whole program stands still 2 s into a take, and its sound server keeps only so much: what
  // it dropped without a word is told when the take ends, as an overrun is, with its length and
  // its place; the file holds the sound before and after the gap.
  void stallIsTold() {
    QFETCH(int, stallMs);
    QFETCH(int, keptMs);
    QFETCH(int, afterMs);
    QFETCH(QString, told);
    Recording rec;
    QVERIFY(rec.Start());
    rec.Run(2000);
    if (stallMs) rec.card.waveIn.Stall(stallMs, keptMs);
    rec.Run(afterMs);
    QVERIFY(rec.player->StopRecord());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(rec.window.reported, told.isEmpty() ? QStringList() : QStringList{told});
    const uint64_t before = rec.BytesIn(2000 + keptMs);
    const uint64_t resumed = rec.BytesIn(2000 + stallMs);
    const uint64_t after = rec.BytesIn(2000 + stallMs + afterMs) - resumed;
    QCOMPARE(rec.Data(), PatternBytes(0, before) + PatternBytes(resumed, after));
    QCOMPARE(rec.Header(), rec.FinalHeader());
  }

  void emptyCaptureKeepsThePlaceholder() {
    Recording rec;
    QVERIFY(rec.Start());
    QVERIFY(rec.player->StopRecord());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(rec.File(), HeaderBytes(2, 16, 44100, 0));
  }

  // The peak comes from the last buffer with data; a new capture starts with the old one.
  void peakFollowsTheBuffers() {
    Recording rec;
    rec.card.waveIn.devices[0].samples = [](uint64_t offset) { return static_cast<uint8_t>(offset % 2 ? 0x20 : 0x10); };
    QVERIFY(rec.Start());
    rec.Run(30);
    QCOMPARE(rec.player->GetPeak(), 0x2010);
    QCOMPARE(rec.player->GetPlayPeak(), 0);
    rec.player->StopRecord();
    QCoreApplication::sendPostedEvents();
    rec.card.waveIn.devices[0].samples = [](uint64_t offset) { return static_cast<uint8_t>(offset % 2 ? 0xFF : 0xF0); };
    QVERIFY(rec.Start());
    QCOMPARE(rec.player->GetPeak(), 0x2010);
    rec.Run(30);
    QCOMPARE(rec.player->GetPeak(), 15);  // 0xFFF0 is -16, folded to 15
    rec.player->StopRecord();
  }

  void waveMapperIsDeviceZero() {
    Recording rec;
    rec.card.AddDevice("Other", 0xFFFFF);
    rec.card.waveIn.devices[1].samples = [](uint64_t) { return uint8_t{0x55}; };
    QVERIFY(rec.Start(WAVE_MAPPER));
    rec.Run(30);
    rec.player->StopRecord();
    QCOMPARE(rec.Data(), PatternBytes(0, rec.BytesIn(30)));
  }

  void position_data() {
    QTest::addColumn<uint>("answer");
    QTest::addColumn<uint>("failure");
    QTest::addColumn<int>("expected");
    QTest::newRow("milliseconds") << 0u << 0u << 1500;
    QTest::newRow("samples, whole seconds") << TIME_SAMPLES << 0u << 1000;
    QTest::newRow("bytes") << TIME_BYTES << 0u << 0;
    QTest::newRow("device cannot tell") << 0u << MMSYSERR_NOTSUPPORTED << 0;
  }
  void position() {
    QFETCH(uint, answer);
    QFETCH(uint, failure);
    QFETCH(int, expected);
    Recording rec;
    rec.card.waveIn.positionType = answer;
    rec.card.waveIn.Fail(VirtualWaveIn::Call::Position, failure);
    QVERIFY(rec.Start());
    rec.Run(1500);
    QCOMPARE(rec.player->GetRecordPosition(), expected);
    rec.player->StopRecord();
  }

  void failures_data() {
    QTest::addColumn<int>("call");  // a VirtualWaveIn::Call, or -1 for none
    QTest::addColumn<uint>("code");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QStringList>("shown");
    using Call = VirtualWaveIn::Call;
    const QString closeFailed = "Error!|Failed to close wave in device.";
    const QString inUse = "Error|The sound input device is in use by another program.";
    const QString noMemory = "Error|There is not enough memory for the sound input device.";
    const QString failed = "Error|The sound input device reported an error.";
    QTest::newRow("open") << int(Call::Open) << MMSYSERR_ALLOCATED << 0 << false << QStringList{inUse};
    QTest::newRow("open, code without text")
        << int(Call::Open) << 999u << 0 << false << QStringList{"Error|The sound input device failed with error 999."};
    QTest::newRow("second prepare") << int(Call::Prepare) << MMSYSERR_NOMEM << 1 << false << QStringList{noMemory};
    QTest::newRow("third add") << int(Call::Add) << MMSYSERR_ERROR << 2 << false << QStringList{failed};
    QTest::newRow("start") << int(Call::Start) << MMSYSERR_NODRIVER << 0 << false
                           << QStringList{"Error|The sound input device is not there: it was unplugged, or no driver is installed for it."};
    QTest::newRow("prepare of a replacement, then its add")
        << int(Call::Prepare) << MMSYSERR_NOMEM << 3 << true
        << QStringList{noMemory, "Error|The buffer was not prepared for the sound input device."};
    QTest::newRow("add of a replacement") << int(Call::Add) << MMSYSERR_ERROR << 3 << true << QStringList{failed};
    QTest::newRow("close") << int(Call::Close) << MMSYSERR_ERROR << 0 << true << QStringList{closeFailed};
  }
  // Start, let one buffer come back, stop, as the window does (it stops after a failed start too).
  void failures() {
    QFETCH(int, call);
    QFETCH(uint, code);
    QFETCH(int, after);
    QFETCH(bool, started);
    QFETCH(QStringList, shown);
    Recording rec;
    rec.card.waveIn.Fail(static_cast<VirtualWaveIn::Call>(call), code, after);
    QCOMPARE(rec.Start(), started);
    rec.Run(30);
    QVERIFY(!rec.player->RecordingHalted());  // a capture that goes on with a buffer less is no halt
    rec.player->StopRecord();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(rec.window.reported, shown);
    QCOMPARE(rec.Header(), rec.FinalHeader());
    // Each byte once, also when buffers come back while a failure is being reported.
    QCOMPARE(rec.Data(), PatternBytes(0, rec.player->BytesRecorded()));
    if (started) QCOMPARE(rec.player->BytesRecorded(), DWORD(rec.BytesIn(30)));
  }

  void missingFile() {
    Recording rec;
    QVERIFY(!rec.Start(0, false));
    rec.player->StopRecord();
    QCOMPARE(rec.window.reported, QStringList{"Error|Can't open the wave file!"});
    QVERIFY(!QFile::exists(rec.path));
    QCOMPARE(waveInClose(rec.player->WaveIn()), MMSYSERR_INVALHANDLE);  // the stop closed the device
  }

  void failedWrite_data() {
    QTest::addColumn<QString>("file");      // empty: the recording's own file
    QTest::addColumn<qint64>("sizeLimit");  // 0: none
    QTest::addColumn<uint>("kept");
    QTest::addColumn<QString>("reason");
    QTest::newRow("disk full") << "/dev/full" << qint64(0) << 0u << "No space left on device";
    QTest::newRow("file size limit in the first block written") << "" << qint64(kWaveHeaderSize + 5000) << 5000u
                                                          << "File too large";
  }
  // Only bytes that reached the file are counted; the first failure is told at the write that
  // meets it, once, and nothing more is appended; the final header matches the file.
  void failedWrite() {
    QFETCH(QString, file);
    QFETCH(qint64, sizeLimit);
    QFETCH(uint, kept);
    QFETCH(QString, reason);
    Recording rec;
    std::unique_ptr<FileSizeLimit> limit;
    if (sizeLimit) limit = std::make_unique<FileSizeLimit>(static_cast<rlim_t>(sizeLimit));
    CreateWaveFile(2, 16, 44100, rec.path.toStdString());
    if (!file.isEmpty()) rec.path = file;
    QVERIFY(rec.Start(0, false));
    rec.Run(1100);  // more than a block to write, and a second's sound, after which the writer writes
    QTRY_VERIFY(rec.player->RecordingHalted());
    QCOMPARE(rec.player->BytesRecorded(), DWORD(kept));
    rec.player->StopRecord();
    QCoreApplication::sendPostedEvents();
    limit.reset();
    QCOMPARE(rec.window.reported, QStringList{"Error|Can't write to the wave file (" + reason +
                                            "). The recording keeps only what was written before."});
    if (file.isEmpty()) {
      QCOMPARE(rec.Header(), rec.FinalHeader());
      QCOMPARE(rec.Data(), PatternBytes(0, kept));
    }
  }

  void fullFileGoesOnInTheNext_data() {
    QTest::addColumn<uint>("largest");  // data bytes in one file
    QTest::addColumn<bool>("nextMade");
    QTest::newRow("a second file") << 100000u << true;
    QTest::newRow("many files from one buffer, the size not a whole number of frames") << 1001u << true;
    QTest::newRow("no next file to be had") << 100000u << false;
  }
  // A take goes on past the largest file: each file is whole, with its final header, and their
  // sound joins without a frame lost or doubled; when no next file can be made, the take ends in
  // the full one with a message.
  void fullFileGoesOnInTheNext() {
    QFETCH(uint, largest);
    QFETCH(bool, nextMade);
    Recording rec;
    rec.player = std::make_unique<TMyMediaPlayer>(rec.window.Handle(), rec.window, largest);
    rec.window.player = rec.player.get();
    QStringList files{rec.path};
    bool finishedFirst = true;
    rec.player->NextTakeFile = [&]() -> std::string {
      finishedFirst = finishedFirst && rec.Header() == rec.FinalHeader();
      if (!nextMade) return {};
      files << rec.dir.filePath(QString("Untitled%1.wav").arg(files.size()));
      return CreateWaveFile(2, 16, 44100, files.back().toStdString()) ? files.back().toStdString() : std::string();
    };
    QVERIFY(rec.Start());
    rec.Run(1100);  // a second's sound, after which the writer writes
    QTRY_COMPARE(rec.player->RecordingHalted(), !nextMade);
    QVERIFY(finishedFirst);  // a full file has its final header before the next is asked for
    rec.player->StopRecord();
    QCoreApplication::sendPostedEvents();

    const uint64_t frameBytes = 4;
    const uint64_t full = largest / frameBytes * frameBytes;
    const uint64_t kept = nextMade ? rec.BytesIn(1100) : full;
    QCOMPARE(uint64_t(files.size()), nextMade ? (kept + full - 1) / full : 1);
    QByteArray joined;
    for (const QString& file : files) {
      const QByteArray bytes = FileContents(file);
      const uint32_t data = qFromLittleEndian<quint32>(bytes.constData() + 40);
      QCOMPARE(bytes.left(kWaveHeaderSize), HeaderBytes(2, 16, 44100, data));
      QCOMPARE(qsizetype(kWaveHeaderSize + data), bytes.size());
      QVERIFY(data <= full);
      joined += bytes.mid(kWaveHeaderSize);
    }
    QCOMPARE(joined, PatternBytes(0, kept));
    QCOMPARE(QString::fromStdString(rec.player->FileName()), files.back());
    QCOMPARE(rec.window.reported,
             nextMade ? QStringList()
                      : QStringList{"Error|The wave file has reached the largest size a WAV file can hold, and no next "
                                    "file could be made. The rest of this recording is not saved."});
  }

  // What the closing window relies on: the capture ends with its final header, with or without
  // Shutdown before the engine goes, and no buffer is left behind (the leak checker watches).
  void shutdown_data() {
    QTest::addColumn<bool>("callShutdown");
    QTest::newRow("Shutdown, then the buffers come back") << true;
    QTest::newRow("engine destroyed while capturing") << false;
  }
  void shutdown() {
    QFETCH(bool, callShutdown);
    Recording rec;
    QVERIFY(rec.Start());
    rec.Run(100);
    const QByteArray finalHeader = HeaderBytes(2, 16, 44100, static_cast<uint32_t>(rec.BytesIn(100)));
    if (callShutdown) {
      rec.player->Shutdown();
      QCoreApplication::sendPostedEvents();
    } else {
      rec.window.player = nullptr;
      rec.player.reset();
    }
    QCOMPARE(rec.Header(), finalHeader);
    QVERIFY(rec.window.reported.empty());
  }
};

QTEST_MAIN(CaptureEngine)
#include "tst_capture_engine.moc"
