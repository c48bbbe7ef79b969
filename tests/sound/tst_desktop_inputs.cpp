// ctest-labels: pulse threads
// The desktop's inputs as the test sound server has them, through the product's own backend:
// every device records its own sound; sources plugged in and pulled out while the program runs;
// a chosen source pulled out in the middle of a take; the default input changed in the middle
// of one; the names the list shows; a microphone whose clock drifts, mixed with what plays; the
// program standing still in the middle of a mixed take. The server gets a second output (another
// rate, another tone) and a microphone that hears it, besides the output the other tests play
// into.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>
#include <tuple>

#include "core/device_names.h"
#include "core/wav_header.h"
#include "engine/mixer_access.h"
#include "platform/device_change.h"
#include "sound/sound_card.h"
#include "support/engine_window.h"
#include "support/file_contents.h"
#include "support/pactl.h"
#include "support/sound_check.h"

namespace {
constexpr int kToneA = 440;   // into orvellis_null, the default output
constexpr int kToneB = 1000;  // into the second output
constexpr int kToneC = 1500;  // into an output that is taken away
const QString kDeviceGone = "Error|The sound input device is not there: it was unplugged, or no driver is installed for it.";

// The index of the device listed under name, or -1.
int DeviceNamed(const QString& name) {
  for (UINT id = 0; id < waveInGetNumDevs(); ++id) {
    WAVEINCAPSA caps{};
    if (waveInGetDevCapsA(id, &caps, sizeof caps) == MMSYSERR_NOERROR && QString::fromUtf8(caps.szPname) == name)
      return static_cast<int>(id);
  }
  return -1;
}

// Every index with the name listed there now, or "" for a device that is gone.
QStringList ListedNames() {
  QStringList names;
  for (UINT id = 0; id < waveInGetNumDevs(); ++id) {
    WAVEINCAPSA caps{};
    names << (waveInGetDevCapsA(id, &caps, sizeof caps) == MMSYSERR_NOERROR ? QString::fromUtf8(caps.szPname) : "");
  }
  return names;
}

// The description the server gives one of its outputs.
QString SinkDescription(const QString& sink) {
  QString text;
  Pactl({"list", "sinks"}, &text);
  const qsizetype at = text.indexOf("Name: " + sink + "\n");
  const auto match = QRegularExpression("Description: ([^\n]*)").match(text, at);
  return at >= 0 && match.hasMatch() ? match.captured(1) : QString();
}

// The list's name for an output's monitor.
QString MonitorName(const QString& sink) {
  return QString::fromStdString(ShortDeviceName(("Sound of " + SinkDescription(sink)).toStdString()));
}

QString DefaultSource() {
  QString name;
  Pactl({"get-default-source"}, &name);
  return name.trimmed();
}

// The server's volume of a source's first channel, or -1.
int SourceVolume(const QString& source) {
  QString text;
  if (!Pactl({"get-source-volume", source}, &text)) return -1;
  const auto match = QRegularExpression(R"(front-left: (\d+) /)").match(text);
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

bool SourceMuted(const QString& source) {
  QString text;
  return Pactl({"get-source-mute", source}, &text) && text.contains("yes");
}

// A take on one device in CD format, as the main window records one.
struct Take {
  explicit Take(int device, int rate = 44100) {
    window.player = &player;
    started = device >= 0 && StartRecording(player, static_cast<UINT>(device), path.toStdString(), 2, 16, rate);
  }
  void Stop() {
    player.StopRecord();
    QCoreApplication::sendPostedEvents();  // the buffers the stop handed back
  }
  std::vector<double> Samples() const { return FirstChannel(FileContents(path).mid(kWaveHeaderSize), 2, 16); }

  QTemporaryDir dir;
  const QString path = dir.filePath("take.wav");
  EngineWindow window;
  TMyMediaPlayer player{window.Handle(), window};
  bool started = false;
};

// One second into the take, source is suspended for two seconds: what the take tells of its
// loss within three seconds more ("" for nothing).
QString SuspendedMidTake(Take& take, const QString& source) {
  QTest::qWait(1000);
  if (!Pactl({"suspend-source", source, "1"})) return "(not suspended)";
  QTest::qWait(2000);
  if (!Pactl({"suspend-source", source, "0"})) return "(not resumed)";
  QString told;
  QDeadlineTimer patience(3000);
  while (told.isEmpty() && !patience.hasExpired()) {
    QTest::qWait(100);
    told = QString::fromStdString(take.player.NewLoss());
  }
  return told;
}

// What each 10 ms of a recording holds: 'A' tone A, 'B' tone B, '+' both, '.' neither.
QString HeardTones(const std::vector<double>& samples, int rate = 44100) {
  const size_t window = static_cast<size_t>(rate) / 100;
  QString heard;
  for (size_t at = 0; at + window <= samples.size(); at += window) {
    const auto part = std::span(samples).subspan(at, window);
    const double a = PowerAt(part, rate, kToneA), b = PowerAt(part, rate, kToneB);
    const bool hasA = a > 1e-3 && a > b * 1e-2, hasB = b > 1e-3 && b > a * 1e-2;
    heard += hasA && hasB ? '+' : hasA ? 'A' : hasB ? 'B' : '.';
  }
  return heard;
}

// Whether heard lacks what was expected in two 10 ms windows in a row: a gap of the mix. One
// window alone may lack a tone where a test player's own tone jumps, as it does now and then in a
// take of one input too.
bool HasGap(const QString& heard, QChar expected) {
  for (qsizetype i = 0; i + 1 < heard.size(); ++i)
    if (heard[i] != expected && heard[i + 1] != expected) return true;
  return false;
}

// The whole program stands still for a while, as stopped from a terminal: a child of our own
// continues it, since nothing here runs meanwhile.
bool StandStill(std::chrono::milliseconds duration) {
  const pid_t self = getpid();
  const pid_t waker = fork();
  if (waker < 0) return false;
  if (waker == 0) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    const timespec wait{static_cast<time_t>(seconds.count()),
                        static_cast<long>(std::chrono::nanoseconds(duration - seconds).count())};
    nanosleep(&wait, nullptr);
    kill(self, SIGCONT);
    _exit(0);
  }
  raise(SIGSTOP);
  return waitpid(waker, nullptr, 0) == waker;
}

std::vector<double> Part(const std::vector<double>& samples, double from, double to) {
  return {samples.begin() + static_cast<qsizetype>(samples.size() * from),
          samples.begin() + static_cast<qsizetype>(samples.size() * to)};
}

// A microphone whose clock runs off the server's by a known amount: PulseAudio's pipe source
// hands on what arrives in its pipe as it arrives, and this writes frame n as n mod 16384 (in
// both channels, at half of full scale) at speed times the rate of the wall clock, so that a file
// shows which of its frames came from where.
class DriftingMicrophone {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kPeriod = 16384;
  DriftingMicrophone(const QString& name, double speed)
      : pipe_(dir_.filePath("pipe")),
        module_({"module-pipe-source", "source_name=" + name, "file=" + pipe_, "format=s16le",
                 QString("rate=%1").arg(kRate), "channels=2",
                 "source_properties='device.description=\"Drifting Microphone\"'"}),
        speed_(speed) {
    const int fd = module_.Loaded() ? open(pipe_.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd < 0) return;
    // A pipe of one page, so that what waits in it for the take to begin is not a burst that the
    // mix would cut back.
    if (fcntl(fd, F_SETPIPE_SZ, 4096) < 0) {
      close(fd);
      return;
    }
    writer_ = std::thread([this, fd] { Write(fd); });
  }
  ~DriftingMicrophone() {
    stop_ = true;
    if (writer_.joinable()) writer_.join();
  }
  bool Running() const { return writer_.joinable(); }
  double Speed() const { return speed_; }
  // From now on, a take records it: nothing is dropped.
  void Recorded() { recorded_ = true; }
  // The longest time its sound waited for the server to read it since.
  double LongestWaitSeconds() const { return double(longestWait_) / (4.0 * kRate); }

 private:
  void Write(int fd) {
    const auto start = std::chrono::steady_clock::now();
    uint64_t due = 0;
    QByteArray pending;
    while (!stop_) {
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      for (; due < static_cast<uint64_t>(seconds * kRate * speed_); ++due) {
        const auto sample = static_cast<int16_t>(due % kPeriod);
        for (int channel = 0; channel < 2; ++channel) pending.append(reinterpret_cast<const char*>(&sample), 2);
      }
      const ssize_t written = write(fd, pending.constData(), static_cast<size_t>(pending.size()));
      if (written > 0) pending.remove(0, written);
      // Before the take, what waits for longer than a quarter of a second waits for nobody: a
      // microphone nobody records loses its sound.
      if (!recorded_ && pending.size() > kRate) pending.clear();
      longestWait_ = std::max<qsizetype>(longestWait_, recorded_ ? pending.size() : 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close(fd);
  }

  QTemporaryDir dir_;
  const QString pipe_;
  ServerModule module_;
  const double speed_;
  std::atomic<bool> stop_{false}, recorded_{false};
  std::atomic<qsizetype> longestWait_{0};
  std::thread writer_;
};

// Where a recording of a drifting microphone wraps round to 0 from half of full scale: one frame
// in 16384 of the microphone's. Not in the last second, the Stop's, where the microphone's sound
// may end before the other side's, which looks the same.
std::vector<size_t> Wraps(const std::vector<double>& samples) {
  std::vector<size_t> wraps;
  for (size_t at = 1; at + DriftingMicrophone::kRate < samples.size(); ++at)
    if (samples[at] < samples[at - 1] - 0.25 && (wraps.empty() || at - wraps.back() > 1000)) wraps.push_back(at);
  return wraps;
}

// Counts the device changes posted to a window, as the main window hears of them.
class DeviceWatcher : public TForm {
 public:
  DeviceWatcher() { RegisterDeviceNotification(Handle()); }
  ~DeviceWatcher() override { UnregisterDeviceNotification(Handle()); }
  int changes = 0;

 protected:
  void Dispatch(TMessage& message) override {
    if (message.Msg == WM_DEVICECHANGE) ++changes;
  }
};
}  // namespace

class InputsOnServer : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // Device 0 follows the server's default input, as on a desktop.
    qunsetenv("PULSE_SOURCE");
    defaultSource_ = DefaultSource();
    // Whatever earlier tests did to the server, full volume and nothing muted.
    for (const QStringList& command : {QStringList{"set-sink-volume", "orvellis_null", "100%"},
                                       QStringList{"set-sink-mute", "orvellis_null", "0"},
                                       QStringList{"set-source-volume", defaultSource_, "100%"},
                                       QStringList{"set-source-mute", defaultSource_, "0"}})
      QVERIFY(Pactl(command));
    second_ = std::make_unique<ServerModule>(NullSinkArguments("orvellis_second", "Second Output", 48000));
    QVERIFY(second_->Loaded());
    microphone_ = std::make_unique<ServerModule>(
        QStringList{"module-remap-source", "master=orvellis_second.monitor", "source_name=orvellis_test_mic",
                    "source_properties='device.description=\"Test Microphone\"'"});
    QVERIFY(microphone_->Loaded());
    InstallSoundCard();
    QVERIFY(tones_.isValid());
    for (int tone : {kToneA, kToneB, kToneC}) MakeTone(tones_.filePath(QString("%1.wav").arg(tone)), 120, tone);
    PlayTones();
    QTRY_VERIFY(DeviceNamed("Test Microphone") >= 0 && DeviceNamed("Sound of Second Output") >= 0);
  }
  void cleanupTestCase() {
    toneA_.reset();
    toneB_.reset();
    Pactl({"set-default-sink", "orvellis_null"});
    Pactl({"set-default-source", defaultSource_});
  }

  // What each device records: the default input the default source's sound, a microphone what
  // it hears, an output's monitor what plays there, and "what the computer plays" the output
  // that is the default when the take starts.
  void deviceRecordsItsOwnSound_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("defaultSink");
    QTest::addColumn<int>("tone");
    QTest::newRow("default input") << "Default capture device" << "orvellis_null" << kToneA;
    QTest::newRow("microphone") << "Test Microphone" << "orvellis_null" << kToneB;
    QTest::newRow("second output") << "Sound of Second Output" << "orvellis_null" << kToneB;
    QTest::newRow("first output") << MonitorName("orvellis_null") << "orvellis_null" << kToneA;
    QTest::newRow("what plays, first output the default") << "What the computer plays" << "orvellis_null" << kToneA;
    QTest::newRow("what plays, second output the default") << "What the computer plays" << "orvellis_second" << kToneB;
  }
  void deviceRecordsItsOwnSound() {
    QFETCH(QString, device);
    QFETCH(QString, defaultSink);
    QFETCH(int, tone);
    SetDefaultSink(defaultSink);
    Take take(DeviceNamed(device));
    QVERIFY2(take.started, qPrintable(ListedNames().join('|')));
    QTRY_VERIFY_WITH_TIMEOUT(take.player.BytesRecorded() > 0, 5000);  // an output that started anew renders late
    QTest::qWait(1500);
    take.Stop();
    SetDefaultSink("orvellis_null");
    QVERIFY(take.window.reported.empty());
    const std::vector<double> samples = take.Samples();
    QVERIFY2(samples.size() > 44100, qPrintable(QString::number(samples.size())));
    const double heard = DominantFrequency(samples, 44100);
    QVERIFY2(std::abs(heard - tone) < tone * 0.02, qPrintable(QString::number(heard)));
  }

  // A source plugged in while the program runs is listed, and the windows hear of it; pulled
  // out, it leaves a hole while every other device keeps its index; back under its name, it
  // gets its old index again.
  void pluggedInAndPulledOut() {
    const QStringList before = ListedNames();
    DeviceWatcher watcher;
    auto plugged = std::make_unique<ServerModule>(NullSourceArguments("orvellis_plugged", "Plugged Microphone"));
    QVERIFY(plugged->Loaded());
    QTRY_VERIFY(DeviceNamed("Plugged Microphone") >= 0);
    QTRY_VERIFY(watcher.changes > 0);
    const int index = DeviceNamed("Plugged Microphone");
    QCOMPARE(ListedNames().mid(0, before.size()), before);
    // Listed with the microphones, before the outputs' sounds, whatever its index.
    WAVEINDEVINFO pluggedInfo, whatPlays;
    QCOMPARE(waveInGetDevInfo(static_cast<UINT>(index), &pluggedInfo), MMSYSERR_NOERROR);
    QCOMPARE(waveInGetDevInfo(static_cast<UINT>(DeviceNamed("What the computer plays")), &whatPlays), MMSYSERR_NOERROR);
    QVERIFY2(pluggedInfo.place < whatPlays.place && index > DeviceNamed("What the computer plays"),
             qPrintable(QString("place %1 of index %2").arg(pluggedInfo.place).arg(index)));

    plugged->Unload();
    QTRY_COMPARE(ListedNames().value(index), QString());
    WAVEINCAPSA caps{};
    QCOMPARE(waveInGetDevCapsA(static_cast<UINT>(index), &caps, sizeof caps), MMSYSERR_NODRIVER);
    MIXERCAPSA mixer{};
    QVERIFY(mixerGetDevCapsA(static_cast<UINT>(index), &mixer, sizeof mixer) != MMSYSERR_NOERROR);
    QCOMPARE(ListedNames().mid(0, before.size()), before);
    Take tooLate(index);
    QVERIFY(!tooLate.started);
    QCOMPARE(tooLate.window.reported, QStringList{kDeviceGone});

    plugged = std::make_unique<ServerModule>(NullSourceArguments("orvellis_plugged", "Plugged Microphone"));
    QTRY_COMPARE(DeviceNamed("Plugged Microphone"), index);
  }

  // The chosen output goes in the middle of a take, while the default output plays on: the take
  // ends as an unplugged card's does, with all it recorded of the output that went and nothing
  // of any other.
  void sourcePulledOutMidTake() {
    ServerModule going(NullSinkArguments("orvellis_going", "Going Output", 44100));
    QVERIFY(going.Loaded());
    SinkPlayer toneC(tones_.filePath("1500.wav"), "orvellis_going");
    QTRY_VERIFY(DeviceNamed("Sound of Going Output") >= 0);
    Take take(DeviceNamed("Sound of Going Output"));
    QVERIFY(take.started);
    QTRY_VERIFY_WITH_TIMEOUT(take.player.BytesRecorded() > 0, 5000);  // a new output renders late
    QTest::qWait(1000);
    going.Unload();
    QTRY_VERIFY_WITH_TIMEOUT(take.player.RecordingHalted(), 5000);
    QCOMPARE(take.window.reported, QStringList{kDeviceGone});
    QTest::qWait(500);  // anything of another source would come now
    take.Stop();
    QCOMPARE(take.window.reported.size(), 1);
    const std::vector<double> samples = take.Samples();
    const double seconds = samples.size() / 44100.0;
    QVERIFY2(seconds > 0.9, qPrintable(QString::number(seconds)));
    QVERIFY(std::abs(DominantFrequency(samples, 44100) - kToneC) < kToneC * 0.02);
    // 3 ms of another tone would show.
    for (int other : {kToneA, kToneB})
      QVERIFY2(WindowedPowerAt(samples, 44100, other) < WindowedPowerAt(samples, 44100, kToneC) * 1e-4,
               qPrintable(QString("%1 Hz heard").arg(other)));
  }

  // "What the computer plays" follows the desktop's default output in the middle of a take: the
  // first output's tone until the switch, then the second's, with a gap between them no longer
  // than the switch itself.
  void whatPlaysFollowsTheDefaultOutput() {
    Take take(DeviceNamed("What the computer plays"));
    QVERIFY(take.started);
    QTRY_VERIFY_WITH_TIMEOUT(take.player.BytesRecorded() > 0, 5000);
    QTest::qWait(3000);
    // The server would move tone A along with the default, as a desktop moves its players: it
    // ends where its output stops being the default.
    toneA_->Stop();
    QVERIFY(Pactl({"set-default-sink", "orvellis_second"}));
    QTest::qWait(3000);
    take.Stop();
    Pactl({"set-default-sink", "orvellis_null"});
    PlayTones();
    QVERIFY(take.window.reported.empty());
    const QString heard = HeardTones(take.Samples());
    const qsizetype lastA = heard.lastIndexOf('A'), firstB = heard.indexOf('B');
    QVERIFY2(lastA > 200 && firstB > lastA && heard.size() - firstB > 200, qPrintable(heard));
    QVERIFY2(!heard.left(lastA).contains('B') && !heard.mid(firstB).contains('A'), qPrintable(heard));
    const double gap = double(firstB - lastA - 1) / 100;
    QVERIFY2(gap < 0.3, qPrintable(QString("%1 s between the outputs: %2").arg(gap).arg(heard)));
  }

  // The default input and what the default output plays in one take: both tones in every stretch
  // of it from the first second to the Stop, each at its level; each side silent in turn, the
  // other alone and without a gap.
  void microphoneAndWhatPlays() {
    QVERIFY(Pactl({"set-default-source", "orvellis_test_mic"}));  // it hears tone B
    QTRY_VERIFY(DeviceNamed("Microphone and computer") >= 0);
    Take take(DeviceNamed("Microphone and computer"));
    QVERIFY2(take.started, qPrintable(take.window.reported.join('|')));
    QTest::qWait(3000);
    toneB_->Stop();  // the microphone hears nothing
    QTest::qWait(2000);
    toneB_ = std::make_unique<SinkPlayer>(tones_.filePath("1000.wav"), "orvellis_second");
    toneA_->Stop();  // the computer plays nothing
    QTest::qWait(2000);
    take.Stop();
    PlayTones();
    QVERIFY(Pactl({"set-default-source", defaultSource_}));
    QVERIFY2(take.window.reported.empty(), qPrintable(take.window.reported.join('|')));
    const std::vector<double> samples = take.Samples();
    const QString heard = HeardTones(samples);
    // Half a second of slack around each change, for the players' own start and end.
    const auto only = [&](double from, double to, QChar expected) {
      const QString part = heard.mid(qsizetype(from * 100), qsizetype((to - from) * 100));
      return !part.isEmpty() && part.count(expected) == part.size();
    };
    QVERIFY2(only(1.0, 2.5, '+') && only(3.5, 4.5, 'A') && only(5.5, 6.5, 'B'), qPrintable(heard));
    // At their levels: each tone as loud as where it played alone.
    const auto level = [&](double from, double to, int tone) {
      return std::sqrt(WindowedPowerAt(Part(samples, from / (samples.size() / 44100.0), to / (samples.size() / 44100.0)),
                                       44100, tone));
    };
    for (const auto& [both, alone, tone] : {std::tuple{1.0, 3.5, kToneA}, std::tuple{1.0, 5.5, kToneB}}) {
      const double together = level(both, both + 1, tone), single = level(alone, alone + 1, tone);
      QVERIFY2(std::abs(together - single) < single * 0.1, qPrintable(QString("%1 against %2").arg(together).arg(single)));
    }
  }

  // The microphone of a mixed take suspended for two seconds: the take goes on with what the
  // computer plays, and the loss is told as the microphone's while the take runs and at its end,
  // where it began: within the take's first second, which starts once a side has sound. PipeWire
  // keeps a node that is being recorded running, and then nothing is lost or told.
  void mixedSideLossIsNamed() {
    const QString source = "orvellis_mixed_mic";
    ServerModule microphone(NullSourceArguments(source, "Mixed Microphone"));
    QVERIFY(microphone.Loaded());
    QVERIFY(Pactl({"set-default-source", source}));
    QTRY_VERIFY(DeviceNamed("Microphone and computer") >= 0);
    Take take(DeviceNamed("Microphone and computer"));
    QVERIFY(take.started);
    const QString told = SuspendedMidTake(take, source);
    take.Stop();
    QVERIFY(Pactl({"set-default-source", defaultSource_}));
    // What the computer plays went on all through.
    const QString heard = HeardTones(take.Samples());
    QVERIFY2(heard.mid(50, 300).size() == 300 && !HasGap(heard.mid(50, 300), 'A'), qPrintable(heard));
    if (told.isEmpty() && OnPipeWire()) {
      QVERIFY2(take.window.reported.empty(), qPrintable(take.window.reported.join('|')));
      return;
    }
    QVERIFY2(QRegularExpression(R"(^About (1\d|2[0-4])\d\d ms of the microphone's sound could not be recorded, 00:00:0[01] into)")
                 .match(told)
                 .hasMatch(),
             qPrintable(told));
    QCOMPARE(take.window.reported.size(), qsizetype(1));
    QVERIFY2(take.window.reported[0].section('|', 1).startsWith(told.section(" into the recording", 0, 0)),
             qPrintable(take.window.reported[0]));
  }

  // The whole program stands still in the middle of a mixed take, for less time than the servers
  // keep sound: the mix waits for what both sides' servers kept, and the take goes on with both
  // tones, without a gap, the whole time it was held, and nothing is told. (Notches find a jump
  // of one tone now and then here, but as often in a take of one input, stalled or not: it is
  // not the mix's.)
  void stalledProgramMidMix_data() {
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("half a second") << 500;
    QTest::newRow("two seconds") << 2000;
  }
  void stalledProgramMidMix() {
    QFETCH(int, milliseconds);
    QVERIFY(Pactl({"set-default-source", "orvellis_test_mic"}));  // it hears tone B
    QTRY_VERIFY(DeviceNamed("Microphone and computer") >= 0);
    const auto began = std::chrono::steady_clock::now();
    Take take(DeviceNamed("Microphone and computer"));
    QVERIFY(take.started);
    const auto startedAt = std::chrono::steady_clock::now();
    QTest::qWait(2000);
    QVERIFY(StandStill(std::chrono::milliseconds(milliseconds)));
    QTest::qWait(2000);
    const auto stopping = std::chrono::steady_clock::now();
    take.Stop();
    QVERIFY(Pactl({"set-default-source", defaultSource_}));
    QVERIFY2(take.window.reported.empty(), qPrintable(take.window.reported.join('|')));
    const std::vector<double> samples = take.Samples();
    const QString heard = HeardTones(samples);
    const QString held = heard.mid(150, heard.size() - 200);  // from well before the stall to just before the Stop
    QVERIFY2(held.size() > 200 && !HasGap(held, '+'), qPrintable(heard));
    const double recorded = samples.size() / 44100.0;
    const double longest = std::chrono::duration<double>(stopping - began).count();
    const double shortest = std::chrono::duration<double>(stopping - startedAt).count() - 0.3;
    // PipeWire's take holds about 0.13 s more, with or without a stall: what its streams begin with.
    QVERIFY2(recorded > shortest && recorded < longest + 0.25,
             qPrintable(QString("%1 s recorded, %2 to %3 s held").arg(recorded).arg(shortest).arg(longest)));
  }

  // A microphone whose clock runs 0.5 % fast, mixed with what the computer plays (silence, so
  // that nothing but the microphone's own frames can look like a wrap): the mix takes the
  // microphone's frames in order, none lost or doubled (a fragment would move a wrap by 2 %, more
  // than the loop ever corrects by), the time they wait for the mix stays within 20 ms all
  // through, and once the loop has settled they are taken 0.5 % faster. PipeWire's pipe source
  // runs on the server's own clock, whatever the pace of its writer, so only PulseAudio can make
  // such a microphone.
  void driftingMicrophoneHeldInStep() {
    if (OnPipeWire()) QSKIP("PipeWire's pipe source runs on the server's clock, not on its writer's");
    MakeTone(tones_.filePath("silence.wav"), 120, 0);
    toneA_ = std::make_unique<SinkPlayer>(tones_.filePath("silence.wav"));
    DriftingMicrophone microphone("orvellis_drifting_mic", 1.005);
    QVERIFY(microphone.Running());
    QVERIFY(Pactl({"set-default-source", "orvellis_drifting_mic"}));
    QTRY_VERIFY(DeviceNamed("Microphone and computer") >= 0);
    Take take(DeviceNamed("Microphone and computer"), DriftingMicrophone::kRate);
    QVERIFY(take.started);
    microphone.Recorded();
    QTest::qWait(25000);
    take.Stop();
    QVERIFY(Pactl({"set-default-source", defaultSource_}));
    QVERIFY2(take.window.reported.empty(), qPrintable(take.window.reported.join('|')));
    qInfo("the server let the microphone's sound wait %.0f ms at most", microphone.LongestWaitSeconds() * 1000);
    PlayTones();
    const std::vector<size_t> wraps = Wraps(take.Samples());
    QVERIFY2(wraps.size() >= 60, qPrintable(QString("%1 wraps").arg(wraps.size())));
    // Between two wraps, a period of the microphone's frames: at its pace, this many of the take's.
    const double paced = DriftingMicrophone::kPeriod / microphone.Speed();
    constexpr auto kSettled = size_t{12} * DriftingMicrophone::kRate;
    QString intervals;
    double earliest = 1e9, latest = -1e9;
    for (size_t i = 1; i < wraps.size(); ++i) {
      intervals += QString(" %1").arg(wraps[i] - wraps[i - 1]);
      QVERIFY2(std::abs(double(wraps[i] - wraps[i - 1]) / paced - 1) < 0.011, qPrintable(intervals));
      // When the take has the microphone's frame i periods on, less when the microphone sampled
      // it: how long it waited, but for a constant.
      const double waited = (double(wraps[i]) - double(i) * paced) / DriftingMicrophone::kRate;
      earliest = std::min(earliest, waited);
      latest = std::max(latest, waited);
    }
    QVERIFY2(latest - earliest < 0.020, qPrintable(QString("%1 ms:%2").arg((latest - earliest) * 1000).arg(intervals)));
    const auto settled = std::find_if(wraps.begin(), wraps.end(), [](size_t at) { return at >= kSettled; });
    const double pace = double(wraps.back() - *settled) / double(wraps.end() - settled - 1);
    QVERIFY2(std::abs(pace / paced - 1) < 0.001, qPrintable(QString("%1 frames a wrap:%2").arg(pace).arg(intervals)));
    qInfo("waits %.1f ms apart at most; %.1f frames a wrap once settled, for %.1f", (latest - earliest) * 1000, pace, paced);
  }

  // The desktop's default input changes in the middle of two takes: the one on the default input
  // follows it, the one on a source chosen by name stays there.
  void defaultChangeMovesOnlyTheDefaultInput() {
    Take onDefault(0);
    Take onNamed(DeviceNamed(MonitorName("orvellis_null")));
    QVERIFY(onDefault.started && onNamed.started);
    QTest::qWait(1500);
    QVERIFY(Pactl({"set-default-source", "orvellis_second.monitor"}));
    QTest::qWait(1500);
    onDefault.Stop();
    onNamed.Stop();
    QVERIFY(Pactl({"set-default-source", defaultSource_}));
    const std::vector<double> followed = onDefault.Samples();
    QVERIFY(std::abs(DominantFrequency(Part(followed, 0.05, 0.4), 44100) - kToneA) < kToneA * 0.02);
    QVERIFY(std::abs(DominantFrequency(Part(followed, 0.7, 1.0), 44100) - kToneB) < kToneB * 0.02);
    const std::vector<double> stayed = onNamed.Samples();
    QVERIFY(std::abs(DominantFrequency(stayed, 44100) - kToneA) < kToneA * 0.02);
    QVERIFY(WindowedPowerAt(stayed, 44100, kToneB) < WindowedPowerAt(stayed, 44100, kToneA) * 1e-4);
  }

  // A source suspended in the middle of a take, for two seconds: the loss is there to be told
  // while the take goes on. PipeWire keeps a node that is being recorded running, and then nothing
  // is lost: the file is as long as the take and nothing is told.
  void suspendedSourceIsToldMidTake() {
    const QString source = "orvellis_suspended";
    ServerModule microphone(NullSourceArguments(source, "Suspended Microphone"));
    QVERIFY(microphone.Loaded());
    QTRY_VERIFY(DeviceNamed("Suspended Microphone") >= 0);
    Take take(DeviceNamed("Suspended Microphone"));
    QVERIFY(take.started);
    QElapsedTimer taken;
    taken.start();
    const QString told = SuspendedMidTake(take, source);
    const double seconds = taken.elapsed() / 1000.0;
    take.Stop();
    const double recorded = static_cast<double>(take.Samples().size()) / 44100;
    if (told.isEmpty() && OnPipeWire()) {
      QVERIFY2(recorded > seconds - 0.5, qPrintable(QString("%1 s of %2 s").arg(recorded).arg(seconds)));
      return;
    }
    QVERIFY2(QRegularExpression(R"(^About (1\d|2[0-4])\d\d ms of sound could not be recorded, 00:00:0[12] into)")
                 .match(told)
                 .hasMatch(),
             qPrintable(told));
    QVERIFY2(recorded < seconds - 1.0, qPrintable(QString("%1 s of %2 s").arg(recorded).arg(seconds)));
  }

  // The whole program stands still in the middle of a take on a named source, longer than the
  // server keeps sound for it (4 MiB at 96 kHz: 11 s): what the server dropped is told at Stop,
  // and it is what the file lacks of the time the take was held.
  // While nobody sees the take its sound comes in pieces of a quarter to half a second (at most
  // five a second), and as before once somebody does: the window wakes less than half as often
  // for it, and the take is the same, whole and without a gap.
  void unwatchedTakeComesInRarerPieces() {
    const auto began = std::chrono::steady_clock::now();
    Take take(DeviceNamed(MonitorName("orvellis_null")));
    QVERIFY(take.started);
    QTest::qWait(1000);
    // How many times the sound came in the next three seconds: buffers handed back together are
    // one coming.
    const auto comings = [&take] {
      const size_t from = take.window.returnedAt.size();
      QTest::qWait(3000);
      int times = 0;
      for (size_t i = std::max<size_t>(from, 1); i < take.window.returnedAt.size(); ++i)
        times += take.window.returnedAt[i] - take.window.returnedAt[i - 1] > std::chrono::milliseconds(50);
      return times;
    };
    const int watched = comings();
    take.player.SetRecordWatched(false);
    QTest::qWait(600);  // the fragment under way when it changed
    const int unwatched = comings();
    take.player.SetRecordWatched(true);
    QTest::qWait(600);
    const int watchedAgain = comings();
    take.Stop();
    const double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    QVERIFY2(unwatched <= 15 && watched > 2 * unwatched && watchedAgain > 2 * unwatched,
             qPrintable(QString("came %1, %2 and %3 times").arg(watched).arg(unwatched).arg(watchedAgain)));
    QVERIFY2(take.window.reported.empty(), qPrintable(take.window.reported.join('|')));
    const std::vector<double> samples = take.Samples();
    const double recorded = samples.size() / 44100.0;
    QVERIFY2(std::abs(recorded - held) < (OnPipeWire() ? 0.25 : 0.15),
             qPrintable(QString("%1 s recorded, %2 s held").arg(recorded).arg(held)));
    const QString heard = HeardTones(samples);
    QVERIFY2(!HasGap(heard.mid(50, heard.size() - 80), 'A'), qPrintable(heard));

    // Stopped while nobody sees it (the session ends with the window minimized): its last piece,
    // still on its way, is waited for.
    const auto second = std::chrono::steady_clock::now();
    Take unseen(DeviceNamed(MonitorName("orvellis_null")));
    QVERIFY(unseen.started);
    unseen.player.SetRecordWatched(false);
    QTest::qWait(2000);
    unseen.Stop();
    const double unseenHeld = std::chrono::duration<double>(std::chrono::steady_clock::now() - second).count();
    const double unseenRecorded = unseen.Samples().size() / 44100.0;
    QVERIFY2(std::abs(unseenRecorded - unseenHeld) < (OnPipeWire() ? 0.25 : 0.15),
             qPrintable(QString("%1 s recorded, %2 s held").arg(unseenRecorded).arg(unseenHeld)));
  }

  void stalledProgramOnNamedSource() {
    constexpr auto kStall = std::chrono::seconds(16);
    const auto began = std::chrono::steady_clock::now();
    Take take(DeviceNamed(MonitorName("orvellis_null")), 96000);
    QVERIFY(take.started);
    QTest::qWait(1000);
    QVERIFY(StandStill(kStall));
    QTest::qWait(2000);
    take.Stop();
    const double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    QCOMPARE(take.window.reported.size(), 1);
    const auto told = QRegularExpression(R"(^Error\|About (\d+) ms of sound could not be recorded, 00:00:0[01] into)")
                          .match(take.window.reported.first());
    QVERIFY2(told.hasMatch(), qPrintable(take.window.reported.first()));
    const double recorded = take.Samples().size() / 96000.0;
    const double lost = told.captured(1).toDouble() / 1000;
    QVERIFY2(lost > 1 && std::abs(recorded + lost - held) < 1.0,
             qPrintable(QString("%1 s recorded, %2 s told lost, %3 s held").arg(recorded).arg(lost).arg(held)));
  }

  // An output that nothing plays into had rendered its next seconds of silence before the take
  // began (PulseAudio's virtual outputs do, while nothing asks them for less) and sends nothing
  // for that long: the file has that silence in its place, the whole time the take was held, and
  // no loss is told.
  void idleOutputAheadOfTheTake() {
    ServerModule ahead(NullSinkArguments("orvellis_ahead", "Ahead Output", 44100));
    QVERIFY(ahead.Loaded());
    QTRY_VERIFY(DeviceNamed("Sound of Ahead Output") >= 0);
    const auto began = std::chrono::steady_clock::now();
    Take take(DeviceNamed("Sound of Ahead Output"));
    QVERIFY(take.started);
    const double startedAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    QTest::qWait(3000);
    const auto stopping = std::chrono::steady_clock::now();
    take.Stop();
    const double held = std::chrono::duration<double>(stopping - began).count() - startedAfter;
    QVERIFY2(take.window.reported.empty(), qPrintable(take.window.reported.join('|')));
    const double recorded = take.Samples().size() / 44100.0;
    QVERIFY2(std::abs(recorded - held) < 0.3, qPrintable(QString("%1 s recorded, %2 s held").arg(recorded).arg(held)));
  }

  // The names the list shows for what the server describes.
  void namesAsListed_data() {
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QStringList>("names");
    const QString b31 = QString(31, 'b');
    QTest::newRow("exactly 31 bytes") << QStringList{b31} << QStringList{b31};
    QTest::newRow("32 bytes") << QStringList{QString(32, 'c')} << QStringList{QString(31, 'c')};
    QTest::newRow("not split in a character") << QStringList{QString(30, 'd') + "äy"} << QStringList{QString(30, 'd')};
    QTest::newRow("long and not ASCII") << QStringList{"Mikrofon für die Küche am Fenster"}
                                        << QStringList{"Mikrofon für die Küche am Fen"};
    QTest::newRow("commas and colons") << QStringList{"Mic A, left: 1"} << QStringList{"Mic A, left: 1"};
    QTest::newRow("twins") << QStringList{"Twin Mic", "Twin Mic"} << QStringList{"Twin Mic", "Twin Mic (2)"};
  }
  void namesAsListed() {
    QFETCH(QStringList, descriptions);
    QFETCH(QStringList, names);
    std::vector<std::unique_ptr<ServerModule>> sources;
    for (const QString& description : descriptions) {
      sources.push_back(std::make_unique<ServerModule>(
          NullSourceArguments(QString("orvellis_named_%1").arg(sources.size()), description)));
      QVERIFY(sources.back()->Loaded());
    }
    QTRY_VERIFY(std::all_of(names.begin(), names.end(), [](const QString& name) { return DeviceNamed(name) >= 0; }));
  }

  // A named source's recording volume is that source's on the server, and no other's, read
  // without waiting and written without waiting; a muted source has no input on, and choosing
  // its input unmutes it. Also for a name with a colon, a comma and a blank (Bluetooth devices'
  // names have colons), which PipeWire allows.
  void mixerOfANamedSource_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain name") << "orvellis_plain";
    QTest::newRow("colon, comma and blank") << "orvellis:odd,1 x";
  }
  void mixerOfANamedSource() {
    QFETCH(QString, name);
    if (name.contains(':') && !OnPipeWire()) QSKIP("PulseAudio takes no such names for its sources");
    ServerModule source(NullSourceArguments(name, "Named Microphone"));
    QVERIFY(source.Loaded());
    QTRY_VERIFY(DeviceNamed("Named Microphone") >= 0);
    const int id = DeviceNamed("Named Microphone");
    QVERIFY(Pactl({"set-source-volume", name, "30000"}));
    QVERIFY(Pactl({"set-source-volume", defaultSource_, "40000"}));
    QVERIFY(Pactl({"set-source-mute", name, "1"}));
    std::vector<std::string> inputs;
    QVERIFY(GetMixerSourceNames(id, inputs));
    QCOMPARE(inputs, std::vector<std::string>{"Capture"});
    int minimum = -1, maximum = -1, value = -1;
    QTRY_VERIFY(GetSourceVolume(id, 0, minimum, maximum, value) && value == 30000);
    QCOMPARE(QList<int>({minimum, maximum}), QList<int>({0, 65536}));
    QVERIFY(SetSourceVolume(id, 0, 12345));
    QVERIFY(GetSourceVolume(id, 0, minimum, maximum, value));
    QCOMPARE(value, 12345);  // what was written, before the server has said so
    QTRY_COMPARE(SourceVolume(name), 12345);
    QCOMPARE(SourceVolume(defaultSource_), 40000);
    int on = -1;
    QTRY_VERIFY(GetMixerSource(id, on) && on == -1 && SourceMuted(name));
    QVERIFY(!SetMixerSource(id, 1));  // one input, and it cannot be none
    QVERIFY(SetMixerSource(id, 0));
    QTRY_VERIFY(!SourceMuted(name));
    QVERIFY(GetMixerSource(id, on));
    QCOMPARE(on, 0);
    QVERIFY(!SourceMuted(defaultSource_));
  }

 private:
  // Tone A into the first output, B into the second.
  void PlayTones() {
    toneA_ = std::make_unique<SinkPlayer>(tones_.filePath("440.wav"));
    toneB_ = std::make_unique<SinkPlayer>(tones_.filePath("1000.wav"), "orvellis_second");
  }
  // A new default output, once the list has heard of it (it changes what "what the computer
  // plays" records). The server moves what plays on the old default to the new one, so the tones
  // start again where they belong.
  void SetDefaultSink(const QString& sink) {
    QString before;
    Pactl({"get-default-sink"}, &before);
    if (before.trimmed() == sink) return;
    DeviceWatcher watcher;
    QVERIFY(Pactl({"set-default-sink", sink}));
    PlayTones();
    QTRY_VERIFY(watcher.changes > 0);
    QTest::qWait(300);
  }

  QString defaultSource_;
  QTemporaryDir tones_;
  std::unique_ptr<ServerModule> second_, microphone_;
  std::unique_ptr<SinkPlayer> toneA_, toneB_;
};

QTEST_MAIN(InputsOnServer)
#include "tst_desktop_inputs.moc"
