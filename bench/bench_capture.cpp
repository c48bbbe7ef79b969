// Two figures of the capture engine, measured in one run against the sound server that
// tools/bench.sh starts:
//  - the longest GUI-thread stall at 96 kHz 16-bit stereo after which the file still holds every
//    sample (the three queued buffers alone last 32 ms);
//  - the CPU time of a 60-second capture at 44.1 kHz 16-bit stereo, the engine against arecord
//    recording the same source at the same time.
// The argument "stall" or "cpu" runs only that part.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "core/wav_header.h"
#include "engine_window.h"
#include "sound/sound_card.h"

extern char** environ;

namespace {
void RunEvents(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

double OwnCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// One capture into a WAV file through the engine, the way the main window drives it.
class Capture {
 public:
  Capture(const QString& path, int channels, int bits, int rate)
      : path_(path.toStdString()), channels_(channels), bits_(bits), rate_(rate),
        bytesPerSecond_(BytesPerSecond(channels, bits, rate)) {
    window_.player = &player_;
  }
  bool Start() { return StartRecording(player_, WAVE_MAPPER, path_, channels_, bits_, rate_); }
  // Seconds of sound in the file once the buffers the stop handed back are written.
  double Stop() {
    player_.StopRecord();
    RunEvents(200);
    return static_cast<double>(player_.FBytesRecorded) / bytesPerSecond_;
  }

 private:
  const std::string path_;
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

// arecord on the default device for the given seconds, with its period in microseconds (0: its
// own choice); its CPU time in seconds, or -1.
double ArecordCpuSeconds(const QString& path, int seconds, int periodMicroseconds) {
  const std::string file = path.toStdString(), duration = std::to_string(seconds);
  const std::string period = "--period-time=" + std::to_string(periodMicroseconds);
  std::vector<const char*> argv{"arecord", "-q", "-D", "default", "-f", "S16_LE", "-r", "44100", "-c", "2",
                                "-d", duration.c_str()};
  if (periodMicroseconds > 0) argv.insert(argv.end(), {period.c_str(), "--buffer-time=500000"});
  argv.insert(argv.end(), {file.c_str(), nullptr});
  pid_t pid;
  if (posix_spawnp(&pid, "arecord", nullptr, nullptr, const_cast<char**>(argv.data()), environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// Prints the stalls tried and the longest after which nothing was missing.
bool StallFigures(const QTemporaryDir& folder) {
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
  std::printf("longest stall with nothing lost: %.1f s (target at least 10 s)\n\n", longest);
  return true;
}

// Prints the CPU time of the engine and of arecord recording the same source at the same time:
// arecord once with its own period (125 ms) and once with the 20 ms period the engine asks the
// card for, so that a stop finds nearly everything delivered.
bool CpuFigures(const QTemporaryDir& folder) {
  constexpr int kSeconds = 60;
  std::printf("CPU time of a %d s capture at 44.1 kHz 16-bit stereo, all recording at once:\n", kSeconds);
  double ownPeriod = -1, samePeriod = -1;
  std::thread first([&] { ownPeriod = ArecordCpuSeconds(folder.filePath("arecord.wav"), kSeconds, 0); });
  std::thread second([&] { samePeriod = ArecordCpuSeconds(folder.filePath("arecord-20.wav"), kSeconds, 20000); });
  const double before = OwnCpuSeconds();
  Capture capture(folder.filePath("engine.wav"), 2, 16, 44100);
  const bool started = capture.Start();
  RunEvents(kSeconds * 1000);
  const double recorded = capture.Stop();
  const double engine = OwnCpuSeconds() - before;
  first.join();
  second.join();
  if (!started || ownPeriod <= 0 || samePeriod <= 0) {
    std::fprintf(stderr, "a capture failed\n");
    return false;
  }
  std::printf("  engine:                    %.3f s (%.1f s recorded)\n", engine, recorded);
  std::printf("  arecord, its own period:   %.3f s\n", ownPeriod);
  std::printf("  arecord, 20 ms period:     %.3f s\n", samePeriod);
  std::printf("ratio engine/arecord: %.2f against its own period, %.2f against 20 ms (target at most 1.5)\n",
              engine / ownPeriod, engine / samePeriod);
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("PULSE_SERVER")) {
    std::fprintf(stderr, "run through tools/bench.sh, which starts the sound server to record from\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallSoundCard();
  QTemporaryDir folder;
  const QString only = argc > 1 ? QString(argv[1]) : QString();
  if (only != "cpu" && !StallFigures(folder)) return 1;
  if (only != "stall" && !CpuFigures(folder)) return 1;
  return 0;
}
