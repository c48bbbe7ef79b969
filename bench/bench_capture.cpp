// Three figures of recording, against the sound server that tools/bench.sh starts:
//  - stall: the longest GUI-thread stall at 96 kHz 16-bit stereo after which the file still holds
//    every sample (the three queued buffers alone last 32 ms), the engine driven in this process;
//  - cpu: the whole program recording 44.1 kHz 16-bit stereo through its window (Record and Stop
//    clicked on the X display bench.sh starts) against arecord recording the same source with its
//    own period, in interleaved rounds (arecord, Orvellis, Orvellis unmapped, arecord, ...), each
//    alone with the server. Their CPU and wake-ups, and the server's while each records, first with
//    the server unpinned (nothing else reads the sink: the server's pace follows its clients, as on
//    a quiet desktop), the window shown and then unmapped through the take (as minimized or on
//    another workspace), then pinned (a reader of the sink asking for 10 ms, as the tests' server
//    has); unpinned, also the bare window with a meter, which tells what the visible figure cannot
//    go below (bench_bare_window --meter: a flat level set ten times a second, a time once a second);
//  - mix: the engine recording the microphone and what the computer plays mixed, against the same
//    engine recording the default input alone, in interleaved rounds in this process: its CPU and
//    wake-ups while each records (the mix's target: at most twice the single input's);
//  - slowdisk: the whole program recording onto a disk whose every sync takes 2 s (a USB stick, a
//    network share; a preloaded fdatasync waits): how long each click on Pause waits before the
//    window shows its answer, the longest of them, how long Stop waits, and whether the take is whole.
// The argument "stall", "cpu", "mix" or "slowdisk" runs only that part; ORVELLIS_BENCH_ROUNDS and
// ORVELLIS_BENCH_SECONDS set the rounds and the seconds measured in each.
#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "child_process.h"
#include "core/wav_header.h"
#include "engine_window.h"
#include "process_usage.h"
#include "rounds.h"
#include "sound/sound_card.h"
#include "window_watch.h"

namespace {
void RunEvents(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// A reader of the sink's monitor that asks the server for 10 ms blocks, which pins its pace.
std::unique_ptr<ChildProcess> PinServer() {
  return std::make_unique<ChildProcess>(
      std::vector<std::string>{"parec", "--device=orvellis_null.monitor", "--latency-msec=10"});
}

// One capture into a WAV file through the engine, the way the main window drives it.
class Capture {
 public:
  Capture(const QString& path, int channels, int bits, int rate, UINT device = WAVE_MAPPER)
      : path_(path.toStdString()), device_(device), channels_(channels), bits_(bits), rate_(rate),
        bytesPerSecond_(BytesPerSecond(channels, bits, rate)) {
    window_.player = &player_;
  }
  bool Start() { return StartRecording(player_, device_, path_, channels_, bits_, rate_); }
  // Seconds of sound in the file once the buffers the stop handed back are written.
  double Stop() {
    player_.StopRecord();
    RunEvents(200);
    return static_cast<double>(player_.BytesRecorded()) / bytesPerSecond_;
  }

 private:
  const std::string path_;
  const UINT device_;
  const int channels_, bits_, rate_;
  const int bytesPerSecond_;
  EngineWindow window_;
  TMyMediaPlayer player_{window_.Handle(), window_};
};

// Elapsed time missing from a recording during which the GUI thread slept for the stall.
double MissingAfterStall(const QString& path, double stallSeconds) {
  Capture capture(path, 2, 16, 96000);
  QElapsedTimer clock;
  if (!capture.Start()) return -1;
  clock.start();
  RunEvents(500);
  std::this_thread::sleep_for(std::chrono::duration<double>(stallSeconds));
  RunEvents(1000);
  const double elapsed = clock.nsecsElapsed() / 1e9;
  return elapsed - capture.Stop();
}

// Prints the stalls tried and the longest after which nothing was missing.
bool StallFigures(const QTemporaryDir& folder) {
  const auto pinned = PinServer();
  // Until the reader is connected the sink still renders in blocks of up to 2 s, which a capture
  // started then would miss at its start, stall or not.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // A stall is within what the engine keeps when less than a buffer (11 ms) and the start's
  // own latency are missing.
  constexpr double kNothingLost = 0.06;
  std::printf("GUI-thread stall while capturing at 96 kHz 16-bit stereo:\n");
  double longest = 0;
  for (double stall : {5.0, 10.0, 20.0, 40.0, 80.0}) {
    const double missing = MissingAfterStall(folder.filePath("stall.wav"), stall);
    if (missing < -0.5) {
      std::fprintf(stderr, "the capture did not start\n");
      return false;
    }
    const bool kept = missing < kNothingLost;
    std::printf("  stall %4.1f s: %7.3f s missing%s\n", stall, std::max(missing, 0.0), kept ? "" : " (samples lost)");
    std::fflush(stdout);
    if (!kept) break;
    longest = stall;
  }
  std::printf("longest stall with nothing lost: %.1f s (target at least 40 s)\n\n", longest);
  return true;
}

pid_t SoundServerPid() {
  const char* dir = std::getenv("ORVELLIS_SOUND_DIR");
  std::ifstream pids(std::string(dir ? dir : "") + "/pids");
  std::string name;
  pid_t pid = 0;
  while (pids >> name >> pid)
    if (name == "pulseaudio") return pid;
  return 0;
}

// What a recorder and the server cost over the seconds measured.
struct Costs {
  UsageRate recorder, server;
  bool ok = false;
};

Costs Measure(pid_t recorder, pid_t server, double seconds) {
  const ProcessUsage recorderBefore = ReadProcessUsage(recorder), serverBefore = ReadProcessUsage(server);
  const auto start = std::chrono::steady_clock::now();
  Sleep(seconds);
  const ProcessUsage recorderAfter = ReadProcessUsage(recorder), serverAfter = ReadProcessUsage(server);
  const double passed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {RateBetween(recorderBefore, recorderAfter, passed), RateBetween(serverBefore, serverAfter, passed),
          recorderAfter.read && serverAfter.read};
}

constexpr double kWarmUpSeconds = 1.5;  // the recording under way before it is measured

Costs ArecordRound(const QTemporaryDir& folder, pid_t server, double seconds) {
  ChildProcess arecord({"arecord", "-q", "-D", "default", "-f", "S16_LE", "-r", "44100", "-c", "2",
                        folder.filePath("arecord.wav").toStdString()});
  Sleep(kWarmUpSeconds);
  Costs costs = Measure(arecord.Pid(), server, seconds);
  arecord.End(SIGINT);
  QFile::remove(folder.filePath("arecord.wav"));
  return costs;
}

void Click(const WindowWatch::Seen& window, int x, int y) {
  // The pointer leaves at once, so that no tooltip comes up over the button.
  ChildProcess xdotool({"xdotool", "mousemove", std::to_string(window.x + x), std::to_string(window.y + y), "click",
                        "1", "mousemove", "0", "0"});
  xdotool.End(0);
}

// The centres of the first three buttons of the main tool bar.
constexpr int kButtonsY = 52 + 26;
constexpr int kRecordX = 12 + 26, kPauseX = 12 + 52 + 26, kStopX = 12 + 2 * 52 + 26;

// The window unmapped, as a desktop unmaps one that is minimized or on another workspace, or mapped again.
void Map(const WindowWatch::Seen& window, bool mapped) {
  ChildProcess xdotool({"xdotool", mapped ? "windowmap" : "windowunmap", std::to_string(window.window)});
  xdotool.End(0);
}

// Orvellis started, Record clicked, measured (its window unmapped meanwhile when hidden), Stop
// clicked, and closed as a desktop closes it.
Costs OrvellisRound(WindowWatch& watch, const QString& program, pid_t server, double seconds, bool hidden) {
  const QString take = QFileInfo(program).dir().filePath("Untitled0.wav");
  ChildProcess orvellis({program.toStdString()});
  const WindowWatch::Seen window =
      watch.WaitForShown(WindowWatch::Clock::now(), std::chrono::seconds(20), orvellis.Pid());
  if (!window.window) return {};
  Sleep(1);
  Click(window, kRecordX, kButtonsY);
  if (hidden) Map(window, false);
  Sleep(kWarmUpSeconds);
  Costs costs = Measure(orvellis.Pid(), server, seconds);
  if (hidden) {
    Map(window, true);
    Sleep(0.5);
  }
  Click(window, kStopX, kButtonsY);
  Sleep(1);
  orvellis.End();
  // The take is there and holds what was recorded, or the round counts for nothing.
  const qint64 expected = static_cast<qint64>((seconds + kWarmUpSeconds) * 176400);
  if (QFileInfo(take).size() < expected * 9 / 10) {
    std::fprintf(stderr, "Orvellis recorded %lld bytes, not about %lld\n", QFileInfo(take).size(), expected);
    costs.ok = false;
  }
  QFile::remove(take);
  return costs;
}

// The bare window with a meter, shown and ticking, measured as a recorder is (it records nothing),
// drawing on the X connection as Orvellis does.
Costs MeterWindowRound(WindowWatch& watch, pid_t server, double seconds) {
  ChildProcess window({BARE_WINDOW_PROGRAM, "--meter"}, {"QT_XCB_NO_MITSHM=1"});
  if (!watch.WaitForShown(WindowWatch::Clock::now(), std::chrono::seconds(20), window.Pid()).window) return {};
  Sleep(kWarmUpSeconds);
  Costs costs = Measure(window.Pid(), server, seconds);
  window.End();
  return costs;
}

// The median of ours[i] - peer[i] over the rounds, with their spread.
std::string DifferenceText(const std::vector<double>& ours, const std::vector<double>& peer) {
  std::vector<double> differences;
  for (size_t i = 0; i < std::min(ours.size(), peer.size()); ++i) differences.push_back(ours[i] - peer[i]);
  return SpreadText(SpreadOf(differences), "%.1f");
}

// Unpinned, Orvellis is measured with its window shown and with it unmapped, each against the
// same round's arecord.
bool CpuRounds(WindowWatch& watch, const QString& program, const QTemporaryDir& folder, bool pinned) {
  const int rounds = RoundsFromEnvironment("ORVELLIS_BENCH_ROUNDS", 5);
  const double seconds = RoundsFromEnvironment("ORVELLIS_BENCH_SECONDS", 20);
  const pid_t server = SoundServerPid();
  if (!server) {
    std::fprintf(stderr, "the sound server's process was not found (ORVELLIS_SOUND_DIR)\n");
    return false;
  }
  std::unique_ptr<ChildProcess> reader;
  if (pinned) reader = PinServer();
  const int kinds = pinned ? 2 : 4;  // arecord, Orvellis shown, Orvellis unmapped, the bare window with a meter
  const char* names[] = {"arecord", "Orvellis", "Orvellis, unmapped", "bare window with a meter"};
  std::printf("%s server, %d interleaved rounds of %.0f s at 44.1 kHz 16-bit stereo; load before: %s\n",
              pinned ? "pinned" : "unpinned", rounds, seconds, LoadAverage().c_str());
  std::vector<double> cpu[4], wakeups[4], serverCpu[4], serverWakeups[4];
  for (int round = 0; round < rounds; ++round) {
    Costs costs[4];
    costs[0] = ArecordRound(folder, server, seconds);
    for (int which = 1; which < kinds; ++which)
      costs[which] = which == 3 ? MeterWindowRound(watch, server, seconds)
                                : OrvellisRound(watch, program, server, seconds, which == 2);
    std::printf("  round %d: CPU %%", round + 1);
    for (int which = 0; which < kinds; ++which) {
      if (!costs[which].ok) {
        std::fprintf(stderr, "%s did not record\n", names[which]);
        return false;
      }
      cpu[which].push_back(costs[which].recorder.cpuPercent);
      wakeups[which].push_back(costs[which].recorder.wakeupsPerSecond);
      serverCpu[which].push_back(costs[which].server.cpuPercent);
      serverWakeups[which].push_back(costs[which].server.wakeupsPerSecond);
      std::printf("%s %s %.3f (server %.3f)", which ? "," : "", names[which], cpu[which].back(), serverCpu[which].back());
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  std::printf("  medians                             CPU %% of a core    wake-ups/s\n");
  const auto row = [](const std::string& who, const std::vector<double>& cpu, const std::vector<double>& wakeups) {
    std::printf("  %-32s  %8.3f           %7.1f\n", who.c_str(), SpreadOf(cpu).median, SpreadOf(wakeups).median);
  };
  for (int which = 0; which < kinds; ++which) row(names[which], cpu[which], wakeups[which]);
  for (int which = 0; which < kinds; ++which) row(std::string("server, for ") + names[which], serverCpu[which], serverWakeups[which]);
  for (int which = 1; which < std::min(kinds, 3); ++which) {
    const bool shown = which == 1;
    std::printf("  ratio %s/arecord, CPU: %s%s; wake-ups: %s, %s more a second%s\n", names[which],
                SpreadText(SpreadOf(RoundRatios(cpu[which], cpu[0]))).c_str(),
                pinned ? "" : shown ? " (target at most 1.5)" : " (target at most 1.1)",
                SpreadText(SpreadOf(RoundRatios(wakeups[which], wakeups[0]))).c_str(),
                DifferenceText(wakeups[which], wakeups[0]).c_str(),
                pinned ? "" : shown ? " (target at most 10)" : " (target at most 2)");
    std::printf("  ratio server for %s/for arecord, CPU: %s%s, wake-ups: %s\n", names[which],
                SpreadText(SpreadOf(RoundRatios(serverCpu[which], serverCpu[0]))).c_str(),
                pinned ? " (target at most 1.0)" : " (target at most 1.1)",
                SpreadText(SpreadOf(RoundRatios(serverWakeups[which], serverWakeups[0]))).c_str());
  }
  if (!pinned) {
    std::vector<double> floor;
    for (int round = 0; round < rounds; ++round) floor.push_back(cpu[0][round] + cpu[3][round]);
    std::printf("  ratio bare window with a meter/arecord, CPU: %s; arecord and it together, the least a recorder "
                "showing its take costs: %s arecord's\n",
                SpreadText(SpreadOf(RoundRatios(cpu[3], cpu[0]))).c_str(),
                SpreadText(SpreadOf(RoundRatios(floor, cpu[0]))).c_str());
  }
  std::printf("load after: %s\n\n", LoadAverage().c_str());
  return true;
}

// A click on a button: how long xdotool took to start and send it, and the seconds from then until
// the status line shows the window's answer (-1: none). The window's wait lies between the second
// and their sum: the answer may come while xdotool is still ending.
struct ClickTimes {
  double sending = 0, answered = -1;
};

ClickTimes ClickAnswered(WindowWatch& watch, const WindowWatch::Seen& window, int x) {
  // LblStatus, in the information panel.
  constexpr int kStatusX = 10 + 254, kStatusY = 224 + 10, kStatusWidth = 100, kStatusHeight = 19;
  const std::vector<uint8_t> before = watch.Pixels(window.window, kStatusX, kStatusY, kStatusWidth, kStatusHeight);
  const auto clicked = WindowWatch::Clock::now();
  Click(window, x, kButtonsY);
  const double sending = std::chrono::duration<double>(WindowWatch::Clock::now() - clicked).count();
  return {sending, watch.SecondsUntilChanged(window.window, kStatusX, kStatusY, kStatusWidth, kStatusHeight, before,
                                             std::chrono::seconds(20))};
}

// A take onto a disk whose every sync takes 2 s: Pause and Resume clicked about every 1.3 s,
// then Stop; the take's file must be whole (its header counts all the sound it holds). A window
// that does not answer a click within 20 s has its figures cut short there, and is killed.
bool SlowDiskFigures(WindowWatch& watch, const QString& program) {
  constexpr double kPatience = 20;
  const double seconds = RoundsFromEnvironment("ORVELLIS_BENCH_SECONDS", 20);
  const QString take = QFileInfo(program).dir().filePath("Untitled0.wav");
  ChildProcess orvellis({program.toStdString()}, {"LD_PRELOAD=" SLOW_SYNC_LIBRARY, "ORVELLIS_SLOW_SYNC_MS=2000"});
  const WindowWatch::Seen window =
      watch.WaitForShown(WindowWatch::Clock::now(), std::chrono::seconds(20), orvellis.Pid());
  if (!window.window) return false;
  Sleep(1);
  if (ClickAnswered(watch, window, kRecordX).answered < 0) return false;
  Sleep(kWarmUpSeconds);
  std::vector<double> waits, sendings;
  bool answered = true;
  const auto start = WindowWatch::Clock::now();
  while (answered && std::chrono::duration<double>(WindowWatch::Clock::now() - start).count() < seconds) {
    const ClickTimes click = ClickAnswered(watch, window, kPauseX);
    answered = click.answered >= 0;
    waits.push_back(answered ? click.answered : kPatience);
    sendings.push_back(click.sending);
    Sleep(std::max(0.0, 1.3 - waits.back()));
  }
  const double stopWait = answered ? ClickAnswered(watch, window, kStopX).answered : -1;
  Sleep(0.5);
  orvellis.End(stopWait >= 0 ? SIGTERM : SIGKILL);
  QFile file(take);
  const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  const qint64 counted = bytes.size() >= 44 ? qFromLittleEndian<quint32>(bytes.constData() + 40) : -1;
  const bool whole = counted > 0 && counted + 44 == bytes.size();
  file.close();
  QFile::remove(take);
  const Spread spread = SpreadOf(waits);
  std::printf("recording onto a disk whose every sync takes 2 s, clicks on Pause and Resume about every 1.3 s:\n");
  if (answered) {
    std::printf("  %zu clicks, each answered %.0f ms (median), %.0f to %.0f ms, after xdotool had sent it, which took "
                "%.0f ms (median) itself; the window's longest wait %.0f ms at most (target at most 100)\n",
                waits.size(), spread.median * 1000, spread.low * 1000, spread.high * 1000,
                SpreadOf(sendings).median * 1000, spread.high * 1000 + SpreadOf(sendings).high * 1000);
  } else {
    std::printf("  click %zu was not answered within %.0f s: the window's longest wait is longer (target at most "
                "100 ms)\n",
                waits.size(), kPatience);
  }
  if (stopWait >= 0)
    std::printf("  Stop waits %.0f ms for the take's end on the disk; the take %s (%.1f s held)\n\n", stopWait * 1000,
                whole ? "is whole" : "is NOT whole", counted > 0 ? counted / 176400.0 : 0.0);
  else
    std::printf("  the program was killed; its file %s\n\n", whole ? "is whole" : "is not whole");
  return true;
}

// The device of that name, or -1.
int DeviceNamed(const char* name) {
  for (UINT device = 0; device < waveInGetNumDevs(); ++device) {
    WAVEINCAPSA caps{};
    if (waveInGetDevCapsA(device, &caps, sizeof caps) == MMSYSERR_NOERROR && std::string(caps.szPname) == name)
      return static_cast<int>(device);
  }
  return -1;
}

// Interleaved rounds of the default input alone and of the mix, 44.1 kHz 16-bit stereo, each
// measured in this process after its warm-up while its capture runs.
bool MixFigures(const QTemporaryDir& folder) {
  const int rounds = RoundsFromEnvironment("ORVELLIS_BENCH_ROUNDS", 5);
  const double seconds = RoundsFromEnvironment("ORVELLIS_BENCH_SECONDS", 20);
  const int mixed = DeviceNamed("Microphone and computer");
  if (mixed < 0) {
    std::fprintf(stderr, "the server offers no mix of the microphone and what the computer plays\n");
    return false;
  }
  std::printf("the engine recording, %d interleaved rounds of %.0f s at 44.1 kHz 16-bit stereo; load before: %s\n",
              rounds, seconds, LoadAverage().c_str());
  const char* names[] = {"default input", "microphone and computer"};
  std::vector<double> cpu[2], wakeups[2];
  for (int round = 0; round < rounds; ++round) {
    std::printf("  round %d: CPU %%", round + 1);
    for (int which = 0; which < 2; ++which) {
      Capture capture(folder.filePath("mix.wav"), 2, 16, 44100, which ? static_cast<UINT>(mixed) : 0);
      if (!capture.Start()) {
        std::fprintf(stderr, "the %s did not record\n", names[which]);
        return false;
      }
      RunEvents(static_cast<int>(kWarmUpSeconds * 1000));
      const ProcessUsage before = ReadProcessUsage(getpid());
      const auto start = std::chrono::steady_clock::now();
      RunEvents(static_cast<int>(seconds * 1000));
      const ProcessUsage after = ReadProcessUsage(getpid());
      const double passed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const double recorded = capture.Stop();
      QFile::remove(folder.filePath("mix.wav"));
      // An unpinned sink may have sent its first second or two on before the take began.
      if (recorded < seconds * 0.75) {
        std::fprintf(stderr, "the %s recorded %.1f s, not about %.1f s\n", names[which], recorded, seconds + kWarmUpSeconds);
        return false;
      }
      const UsageRate rate = RateBetween(before, after, passed);
      cpu[which].push_back(rate.cpuPercent);
      wakeups[which].push_back(rate.wakeupsPerSecond);
      std::printf("%s %s %.3f", which ? "," : "", names[which], rate.cpuPercent);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  std::printf("  medians: default input %.3f %% of a core, %.1f wake-ups/s; mix %.3f %%, %.1f wake-ups/s\n",
              SpreadOf(cpu[0]).median, SpreadOf(wakeups[0]).median, SpreadOf(cpu[1]).median,
              SpreadOf(wakeups[1]).median);
  std::printf("  ratio mix/default input, CPU: %s (target at most 2); wake-ups: %s\n\n",
              SpreadText(SpreadOf(RoundRatios(cpu[1], cpu[0]))).c_str(),
              SpreadText(SpreadOf(RoundRatios(wakeups[1], wakeups[0]))).c_str());
  return true;
}

bool ProgramFigures(const QTemporaryDir& folder, const QString& only) {
  WindowWatch watch;
  if (!std::getenv("DISPLAY") || !watch.Ready()) {
    std::fprintf(stderr, "the cpu and slowdisk parts need an X display with the Damage extension (tools/bench.sh)\n");
    return false;
  }
  // A copy in a folder of its own, where it records as a user's program folder lets it.
  const QString program = folder.filePath("program/orvellis");
  if (!QDir().mkpath(folder.filePath("program")) || !QFile::copy(ORVELLIS_PROGRAM, program)) return false;
  if (only != "slowdisk" && !(CpuRounds(watch, program, folder, false) && CpuRounds(watch, program, folder, true)))
    return false;
  return only == "cpu" || SlowDiskFigures(watch, program);
}
}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("PULSE_SERVER")) {
    std::fprintf(stderr, "run through tools/bench.sh, which starts the sound server to record from\n");
    return 2;
  }
  // This process draws nothing; the program it starts shows its window on the display.
  int qtArgc = 3;
  char platform[] = "-platform", offscreen[] = "offscreen";
  char* qtArgv[] = {argv[0], platform, offscreen, nullptr};
  QApplication app(qtArgc, qtArgv);
  InstallSoundCard();
  QTemporaryDir folder;
  const QString only = argc > 1 ? QString(argv[1]) : QString();
  if ((only.isEmpty() || only == "stall") && !StallFigures(folder)) return 1;
  if ((only.isEmpty() || only == "mix") && !MixFigures(folder)) return 1;
  if ((only.isEmpty() || only == "cpu" || only == "slowdisk") && !ProgramFigures(folder, only)) return 1;
  return 0;
}
