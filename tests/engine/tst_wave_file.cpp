// The WAV header bytes and the placeholder file that starts every recording.
#include <sys/resource.h>

#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include "core/wav_header.h"
#include "engine/wave_file.h"
#include "support/file_contents.h"

namespace {
// Copies the header array into a QByteArray so that it can be compared with file contents and with
// the expected rows.
QByteArray Bytes(const WaveHeader& header) {
  return QByteArray(reinterpret_cast<const char*>(header.data()), static_cast<int>(header.size()));
}
}  // namespace

class WaveFile : public QObject {
  Q_OBJECT
 private slots:
  void headerBytes_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<uint>("dataSize");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("44.1 kHz 16-bit stereo, placeholder")
        << 2 << 16 << 44100 << 0u
        << QByteArray::fromHex("52494646 24000000 57415645 666D7420 10000000 0100 0200 44AC0000 10B10200 0400 1000"
                               "64617461 00000000");
    QTest::newRow("11.025 kHz 8-bit mono, 12345 bytes")
        << 1 << 8 << 11025 << 12345u
        << QByteArray::fromHex("52494646 5D300000 57415645 666D7420 10000000 0100 0100 112B0000 112B0000 0100 0800"
                               "64617461 39300000");
    QTest::newRow("96 kHz 16-bit stereo, largest data")
        << 2 << 16 << 96000 << kMaxWaveDataSize
        << QByteArray::fromHex("52494646 FFFFFFFF 57415645 666D7420 10000000 0100 0200 00770100 00DC0500 0400 1000"
                               "64617461 DBFFFFFF");
    // The row name gives the rule: channels of 0x10002 must land as 2 in a 2-byte field, not spill
    // into the bytes after it.
    QTest::newRow("2-byte fields take the low 16 bits")
        << 0x10002 << 16 << 8000 << 0u
        << QByteArray::fromHex("52494646 24000000 57415645 666D7420 10000000 0100 0200 401F0000 007D803E 0400 1000"
                               "64617461 00000000");
  }
  void headerBytes() {
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(uint, dataSize);
    QFETCH(QByteArray, expected);
    // Both sides go through toHex(' ') so that a failure prints the two headers byte by byte.
    QCOMPARE(Bytes(BuildWaveHeader(channels, bits, rate, dataSize)).toHex(' '), expected.toHex(' '));
  }

  // A take's length in the list: whole seconds of its data, right up to the largest file.
  void recordedDuration_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<uint>("bytes");
    QTest::addColumn<int>("duration");
    QTest::newRow("a byte short of a second") << 2 << 16 << 44100 << 176399u << 0;
    // For 2 channels, 16 bits and 44100 Hz, BytesPerSecond is expected to be 2 × 2 × 44100 =
    // 176400, so 176400 bytes give 1000 ms and 176399 give 0.
    QTest::newRow("one second") << 2 << 16 << 44100 << 176400u << 1000;
    // 511560 / 176400 = 2.9 seconds, truncated to 2 whole seconds and returned as 2000 ms.
    QTest::newRow("2.9 seconds") << 2 << 16 << 44100 << 511560u << 2000;
    // 2147483648 / 176400 = 12173.9, so 12173000 ms, which still fits in an int.
    QTest::newRow("2^31 bytes") << 2 << 16 << 44100 << 0x80000000u << 12173000;
    QTest::newRow("largest file, CD quality") << 2 << 16 << 44100 << kMaxWaveDataSize << 24347000;
    QTest::newRow("largest file, 11 kHz 8-bit mono") << 1 << 8 << 11025 << kMaxWaveDataSize << 389566000;
    // A zero format gives zero bytes per second; the expected result is 0, not a division fault.
    QTest::newRow("no format set") << 0 << 0 << 0 << 1000u << 0;
  }
  void recordedDuration() {
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(uint, bytes);
    QFETCH(int, duration);
    QCOMPARE(WholeSecondsOfData(bytes, BytesPerSecond(channels, bits, rate)), duration);
  }

  void createNeverWritesOver_data() {
    QTest::addColumn<QString>("there");
    QTest::newRow("a file") << "file";
    QTest::newRow("a link to a file") << "link";
    QTest::newRow("a link that leads nowhere") << "dangling";
  }
  // Whatever holds the name stays as it was, and the caller learns that the name is taken.
  void createNeverWritesOver() {
    QFETCH(QString, there);
    QTemporaryDir dir;
    const QString path = dir.filePath("Untitled0.wav");
    // In the dangling case the link points at gone.wav, which is never made.
    const QString target = dir.filePath(there == "dangling" ? "gone.wav" : "earlier.wav");
    if (there != "dangling") {
      QFile old(there == "file" ? path : target);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write(QByteArray(100000, 'x'));
    }
    if (there != "file") QVERIFY(QFile::link(target, path));
    bool taken = false;
    QVERIFY(!CreateWaveFile(2, 16, 44100, path.toStdString(), &taken));
    QVERIFY(taken);
    // In the dangling case the target is expected to read as empty, so the create must not follow
    // the link and make gone.wav.
    QCOMPARE(FileContents(there == "file" ? path : target), there == "dangling" ? QByteArray() : QByteArray(100000, 'x'));
    // The name keeps whatever held it: it stays a symlink in both link cases and is not replaced
    // by a regular file.
    QCOMPARE(QFileInfo(path).isSymLink(), there != "file");
  }

  void createMakesANewFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Untitled0.wav");
    // Starts true, so the check below shows that CreateWaveFile clears it on success.
    bool taken = true;
    QVERIFY(CreateWaveFile(2, 16, 44100, path.toStdString(), &taken));
    QVERIFY(!taken);
    QCOMPARE(FileContents(path), Bytes(BuildWaveHeader(2, 16, 44100, 0)));
  }

  void createFailsWhereNoFileCanBe() {
    QTemporaryDir dir;
    const QString path = dir.filePath("missing folder/Untitled0.wav");
    // Starts true, so a failure for a missing folder is shown not to count as a taken name.
    bool taken = true;
    QVERIFY(!CreateWaveFile(1, 8, 11025, path.toStdString(), &taken));
    QVERIFY(!taken);
    QVERIFY(!QFile::exists(path));
  }

  // A header the disk refuses (here: beyond the file size this process may write) is a failed
  // create, and no headless file is left.
  void createFailsWhenTheHeaderCannotBeWritten() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Untitled0.wav");
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the test
    // process.
    signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved;
    // Ten bytes is fewer than the header, so writing the header must fail.
    lowered.rlim_cur = 10;
    setrlimit(RLIMIT_FSIZE, &lowered);
    const bool created = CreateWaveFile(1, 8, 11025, path.toStdString());
    // The limit and the signal are restored before the checks, since a failing QVERIFY returns at
    // once and would leave them lowered.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    QVERIFY(!created);
    QVERIFY(!QFile::exists(path));
  }
};

QTEST_MAIN(WaveFile)
#include "tst_wave_file.moc"
