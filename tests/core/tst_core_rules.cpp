// The recorder's pure rules: formats, encoder options, time text, paths.
#include <QtTest>

#include "core/device_names.h"
#include "core/format_catalogue.h"
#include "core/format_time.h"
#include "core/lame_options.h"
#include "core/paths.h"
#include "core/size_text.h"

// Each slot pairs with a _data table. The rules are plain functions, so no application object is
// needed (see QTEST_APPLESS_MAIN below).
class CoreRules : public QObject {
  Q_OBJECT
 private slots:
  void formatCatalogue_data() {
    QTest::addColumn<uint>("flag");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("byteRate");
    // The expected rates are bytes per minute divided by 1,048,576. For example, 44100 × 2
    // channels × 2 bytes × 60 = 10,584,000, which gives 10.094.
    const char* rates[] = {"0.631", "1.262", "1.262", "2.523", "1.262", "2.523", "2.523", "5.047", "2.523", "5.047",
                           "5.047", "10.094", "2.747", "5.493", "5.493", "10.986", "5.493", "10.986", "10.986", "21.973"};
    const char* names[] = {"11.025 kHz, 8 bit, mono", "11.025 kHz, 8 bit, stereo", "11.025 kHz, 16 bit, mono",
                           "11.025 kHz, 16 bit, stereo", "22.050 kHz, 8 bit, mono", "22.050 kHz, 8 bit, stereo",
                           "22.050 kHz, 16 bit, mono", "22.050 kHz, 16 bit, stereo", "44.100 kHz, 8 bit, mono",
                           "44.100 kHz, 8 bit, stereo", "44.100 kHz, 16 bit, mono", "44.100 kHz, 16 bit, stereo",
                           "48.000 kHz, 8 bit, mono", "48.000 kHz, 8 bit, stereo", "48.000 kHz, 16 bit, mono",
                           "48.000 kHz, 16 bit, stereo", "96.000 kHz, 8 bit, mono", "96.000 kHz, 8 bit, stereo",
                           "96.000 kHz, 16 bit, mono", "96.000 kHz, 16 bit, stereo"};
    const int rateHz[] = {11025, 22050, 44100, 48000, 96000};
    for (int i = 0; i < 20; ++i) {
      // Bit i of the flag encodes three things: channels alternate with each bit, the sample size
      // switches every two bits, and the rate every four. For example, 0x800 is bit 11, which
      // decodes to stereo, 16 bit, rate index 2 (44100).
      const int channels = i % 2 + 1, bits = (i % 4) < 2 ? 8 : 16;
      QTest::addRow("0x%x", 1u << i) << (1u << i) << channels << bits << rateHz[i / 4] << QString(names[i])
                                     << QString(rates[i]) + " MB/min";
    }
    // Outside the catalogue (none chosen, two bits, above the last bit) decodes as 44.1 kHz 16-bit stereo.
    for (uint outside : {0u, 0x3u, 0x100000u, 0xFFFFFFFFu})
      QTest::addRow("outside 0x%x", outside) << outside << 2 << 16 << 44100 << QString("Unknown")
                                             << QString("10.094 MB/min");
  }
  void formatCatalogue() {
    QFETCH(uint, flag);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, rate);
    // The sentinel -7 shows if the decoder leaves any output unset.
    int gotChannels = -7, gotBits = -7, gotRate = -7;
    DecodeFormatFlag(flag, gotChannels, gotBits, gotRate);
    QCOMPARE(gotChannels, channels);
    QCOMPARE(gotBits, bits);
    QCOMPARE(gotRate, rate);
    QFETCH(QString, name);
    QFETCH(QString, byteRate);
    QCOMPARE(QString::fromStdString(FormatFlagName(flag)), name);
    QCOMPARE(QString::fromStdString(FormatByteRate(gotChannels, gotBits, gotRate)), byteRate);
  }

  void bestFormatFlag_data() {
    QTest::addColumn<uint>("mask");
    QTest::addColumn<uint>("best");
    QTest::newRow("all twenty") << 0xFFFFFu << 0x800u;
    // 0x400 is 44.1 kHz 16-bit mono. The expected answer 0x800 is not in the mask, so the choice
    // is not limited to the offered bits.
    QTest::newRow("mono 44.1 16-bit alone picks stereo") << 0x400u << 0x800u;
    QTest::newRow("48k stereo beats 44.1 stereo without the mono bit") << (0x8000u | 0x800u) << 0x8000u;
    QTest::newRow("highest of two 11k formats") << 0x3u << 0x2u;
    QTest::newRow("only 11k 8-bit mono") << 0x1u << 0x1u;
    QTest::newRow("none") << 0u << 0u;
    // Only bits 20 and up are set, none of which is in the catalogue, so nothing is chosen.
    QTest::newRow("only bits above the catalogue") << 0xFFF00000u << 0u;
    QTest::newRow("96k 16-bit stereo with noise above") << (0x80000u | 0x100000u) << 0x80000u;
  }
  void bestFormatFlag() {
    QFETCH(uint, mask);
    QFETCH(uint, best);
    QCOMPARE(BestFormatFlag(mask), best);
  }

  void formatByteRate_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("text");
    QTest::newRow("CD") << 2 << 16 << 44100 << "10.094 MB/min";
    QTest::newRow("phone") << 1 << 8 << 11025 << "0.631 MB/min";
    QTest::newRow("48k 8-bit stereo") << 2 << 8 << 48000 << "5.493 MB/min";
    // Zero channels, bits and rate give zero bytes per minute rather than failing.
    QTest::newRow("no device") << 0 << 0 << 0 << "0.000 MB/min";
  }
  void formatByteRate() {
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(FormatByteRate(channels, bits, rate)), text);
  }

  void formatLabels() {
    QCOMPARE(ChannelsText(1), std::string("Mono"));
    QCOMPARE(ChannelsText(2), std::string("Stereo"));
    QCOMPARE(SampleBitText(16), std::string("16-bit"));
    QCOMPARE(SampleRateText(44100), std::string("44100Hz"));
  }

  void buildLameOptions_data() {
    QTest::addColumn<int>("bitRate");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("optimization");
    QTest::addColumn<QString>("text");
    QTest::newRow("defaults") << 128 << 1 << 2 << " -b 128 -m j  -h ";
    // Optimisation 0 adds nothing, so the text ends right after the mode letter's blank. Any other
    // optimisation adds a second blank before its flag.
    QTest::newRow("no optimisation ends with the mode's blank") << 32 << 0 << 0 << " -b 32 -m s ";
    QTest::newRow("mono, speed") << 320 << 2 << 1 << " -b 320 -m m  -f ";
    // Modes 0, 1 and 2 give s, j and m. Every other value, above or below, falls back to j.
    QTest::newRow("mode 3 is joint") << 128 << 3 << 2 << " -b 128 -m j  -h ";
    QTest::newRow("mode -1 is joint") << 128 << -1 << 2 << " -b 128 -m j  -h ";
    // Optimisation 1 gives -f and 2 gives -h. Out-of-range values fall back to -h.
    QTest::newRow("optimisation 3 is quality") << 128 << 1 << 3 << " -b 128 -m j  -h ";
    QTest::newRow("optimisation -1 is quality") << 128 << 1 << -1 << " -b 128 -m j  -h ";
    // The bit rate is copied as given, with no check against a list of allowed rates or against
    // its sign.
    QTest::newRow("rate outside the list") << 100 << 1 << 2 << " -b 100 -m j  -h ";
    QTest::newRow("negative rate") << -5 << 0 << 1 << " -b -5 -m s  -f ";
  }
  void buildLameOptions() {
    QFETCH(int, bitRate);
    QFETCH(int, mode);
    QFETCH(int, optimization);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(BuildLameOptions(bitRate, mode, optimization)), text);
  }

  void formatTime_data() {
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("under a second") << 999 << "00:00:00";
    QTest::newRow("minute and a second") << 61000 << "00:01:01";
    QTest::newRow("an hour") << 3600000 << "01:00:00";
    // Hours are not held to two digits.
    QTest::newRow("a hundred hours") << 360000000 << "100:00:00";
    // 2147483647 ms is 2147483 s. That is 596 h (2145600 s) plus 1883 s, which is 31 min and 23 s.
    QTest::newRow("largest") << 2147483647 << "596:31:23";
    // -1500 ms truncates toward zero to -1 s, which lands in the seconds field with its sign. The
    // minutes and hours stay 00.
    QTest::newRow("negative seconds keep their sign") << -1500 << "00:00:-1";
    QTest::newRow("negative hour") << -3600000 << "-1:00:00";
  }
  void formatTime() {
    QFETCH(int, ms);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(FormatTime(ms)), text);
  }

  void paths_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("ext");
    // The folder keeps its trailing slash, so folder plus name rebuilds the path (checked in
    // paths()).
    QTest::newRow("recording") << "/rec/Untitled3.wav" << "Untitled3.wav" << "/rec/" << ".wav";
    QTest::newRow("root") << "/x.mp3" << "x.mp3" << "/" << ".mp3";
    QTest::newRow("no extension") << "/rec/take" << "take" << "/rec/" << "";
    // The extension is taken only from the name part, so a dot in the folder never counts.
    QTest::newRow("dot in folder only") << "/a.b/take" << "take" << "/a.b/" << "";
    QTest::newRow("capital extension") << "/r/Untitled3.WAV" << "Untitled3.WAV" << "/r/" << ".WAV";
  }
  void paths() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QString, ext);
    const std::string p = path.toStdString();
    QCOMPARE(QString::fromStdString(ExtractFileName(p)), name);
    QCOMPARE(QString::fromStdString(ExtractFilePath(p)), folder);
    QCOMPARE(QString::fromStdString(ExtractFileExt(p)), ext);
    QCOMPARE(ExtractFilePath(p) + ExtractFileName(p), p);
  }

  void sizeText_data() {
    QTest::addColumn<uint>("bytes");
    QTest::addColumn<QString>("text");
    // Bytes are divided by 1000 and the result is truncated: 999 gives 0. The text always ends
    // with two blanks.
    QTest::newRow("under a thousand") << 999u << "0 KBytes  ";
    QTest::newRow("one second of CD") << 176400u << "176 KBytes  ";
    // 10584000 / 1000 = 10584, grouped by commas in threes.
    QTest::newRow("one minute of CD") << 10584000u << "10,584 KBytes  ";
    QTest::newRow("three digits") << 999000u << "999 KBytes  ";
    QTest::newRow("four digits") << 1000000u << "1,000 KBytes  ";
    QTest::newRow("six digits") << 100000000u << "100,000 KBytes  ";
    QTest::newRow("seven digits") << 1234567000u << "1,234,567 KBytes  ";
    // The largest 32-bit value still formats: 4294967295 / 1000 = 4294967.
    QTest::newRow("largest") << 4294967295u << "4,294,967 KBytes  ";
  }
  void sizeText() {
    QFETCH(uint, bytes);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(FormatKBytes(bytes)), text);
  }

  // Descriptions as a sound server gives them, and the names the device list shows: at most 31
  // bytes, never half a character, never the same name twice.
  void deviceNames_data() {
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QStringList>("names");
    const QString b31 = QString(31, 'b'), c32 = QString(32, 'c');
    QTest::newRow("short ones stay") << QStringList{"Microphone", "Line In"} << QStringList{"Microphone", "Line In"};
    QTest::newRow("exactly 31 bytes") << QStringList{b31} << QStringList{b31};
    // The limit is 31 UTF-8 bytes, so one byte goes.
    QTest::newRow("32 bytes lose the last") << QStringList{c32} << QStringList{QString(31, 'c')};
    // "ä" is two bytes: at bytes 30 and 31 it would be split, so it goes whole.
    QTest::newRow("a character across the limit") << QStringList{QString(30, 'x') + "äy"}
                                                   << QStringList{QString(30, 'x')};
    // 29 bytes plus the two-byte "ä" end exactly at byte 31, so the character stays and only "y"
    // is dropped.
    QTest::newRow("a character ending at the limit") << QStringList{QString(29, 'x') + "äy"}
                                                     << QStringList{QString(29, 'x') + "ä"};
    // Each of these characters takes three bytes. Eleven take 33 bytes; ten take 30, and the
    // eleventh would pass 31.
    QTest::newRow("three-byte characters") << QStringList{QString(11, QChar(0x97F3))} << QStringList{QString(10, QChar(0x97F3))};
    QTest::newRow("long description") << QStringList{"Built-in Audio Analog Stereo Microphone Input"}
                                      << QStringList{"Built-in Audio Analog Stereo Mi"};
    QTest::newRow("punctuation is kept") << QStringList{R"(Mic "A", left: 1)"} << QStringList{R"(Mic "A", left: 1)"};
    QTest::newRow("duplicates are numbered") << QStringList{"USB Mic", "USB Mic", "Line", "USB Mic"}
                                             << QStringList{"USB Mic", "USB Mic (2)", "Line", "USB Mic (3)"};
    // The suffix " (2)" takes 4 bytes, so the name is cut to 27 bytes first and still fits in 31.
    QTest::newRow("a long duplicate makes room for its number")
        << QStringList{b31, b31} << QStringList{b31, QString(27, 'b') + " (2)"};
    // Names that differ only past the cut become equal once cut, so the second one is numbered.
    QTest::newRow("alike once cut") << QStringList{c32 + "1", c32 + "2"} << QStringList{QString(31, 'c'), QString(27, 'c') + " (2)"};
    // The number 2 is already a given name, so the repeated "Mic" skips to 3.
    QTest::newRow("a number already taken") << QStringList{"Mic", "Mic (2)", "Mic"} << QStringList{"Mic", "Mic (2)", "Mic (3)"};
  }
  void deviceNames() {
    QFETCH(QStringList, descriptions);
    QFETCH(QStringList, names);
    std::vector<std::string> given;
    for (const QString& description : descriptions) given.push_back(description.toStdString());
    QStringList made;
    for (const std::string& name : UniqueDeviceNames(given)) {
      // Each name is checked against the byte limit, apart from the table's own expectations.
      QVERIFY(name.size() <= kDeviceNameBytes);
      made << QString::fromStdString(name);
    }
    QCOMPARE(made, names);
  }

  void trailingSlash() {
    QCOMPARE(IncludeTrailingSlash("/music"), std::string("/music/"));
    // A path that already ends in a slash is returned unchanged, so the root does not become "//".
    QCOMPARE(IncludeTrailingSlash("/"), std::string("/"));
  }
};

QTEST_APPLESS_MAIN(CoreRules)
#include "tst_core_rules.moc"

