// Start-up: from the program's start to its window shown and to its first paint, Orvellis
// against a bare frameless window of the same size built in the same tree (bench_bare_window),
// and the memory each holds once visible; also against that window showing one line of text,
// which tells how much of the difference is what any window pays for Qt's fonts; measured from the outside on the X display that
// tools/bench.sh starts, in interleaved rounds. Also how long the sound library's start takes
// (its list of the sound server's inputs), in a process of its own each round.
// ORVELLIS_BENCH_ROUNDS sets the number of rounds.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>

#include "child_process.h"
#include "rounds.h"
#include "sound/sound_card.h"
#include "window_watch.h"

namespace {
struct Start {
  double shownMs = -1, paintedMs = -1, rssMiB = -1;
};

double ResidentMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return -1;
}

Start Measure(WindowWatch& watch, const std::vector<std::string>& command) {
  const auto start = WindowWatch::Clock::now();
  ChildProcess child(command);
  if (!child.Started()) return {};
  const WindowWatch::Seen seen = watch.WaitForFirstPaint(start, std::chrono::seconds(20));
  Sleep(0.5);  // settled: what it holds while the user looks at it
  const Start measured{seen.shownSeconds * 1000, seen.paintedSeconds * 1000, ResidentMiB(child.Pid())};
  child.End();
  return measured;
}

// In a process of its own: milliseconds the sound library takes to start, printed.
int ListInputs() {
  const auto start = std::chrono::steady_clock::now();
  InstallSoundCard();
  std::printf("%.3f\n", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  return 0;
}

double ListInputsMs(const std::string& self) {
  FILE* output = popen(("'" + self + "' --list-inputs").c_str(), "r");
  if (!output) return -1;
  double ms = -1;
  if (std::fscanf(output, "%lf", &ms) != 1) ms = -1;
  pclose(output);
  return ms;
}

void PrintRatio(const char* what, const std::vector<double>& ours, const std::vector<double>& bare,
                const char* target) {
  std::printf("  %-22s Orvellis %8.1f, bare window %8.1f; ratio %s%s\n", what, SpreadOf(ours).median,
              SpreadOf(bare).median, SpreadText(SpreadOf(RoundRatios(ours, bare))).c_str(), target);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--list-inputs") return ListInputs();
  if (!std::getenv("DISPLAY") || !std::getenv("PULSE_SERVER")) {
    std::fprintf(stderr, "run through tools/bench.sh, which starts an X display and the sound server\n");
    return 2;
  }
  WindowWatch watch;
  if (!watch.Ready()) {
    std::fprintf(stderr, "the X display has no Damage extension\n");
    return 1;
  }
  // A copy in a folder of its own, where it may write, as a user's program folder is.
  QTemporaryDir folder;
  const QString program = folder.filePath("orvellis");
  if (!QFile::copy(ORVELLIS_PROGRAM, program)) {
    std::fprintf(stderr, "could not copy %s\n", ORVELLIS_PROGRAM);
    return 1;
  }
  const std::vector<std::string> ours{program.toStdString()}, bare{BARE_WINDOW_PROGRAM},
      bareWithText{BARE_WINDOW_PROGRAM, "--with-text"};
  const int rounds = RoundsFromEnvironment("ORVELLIS_BENCH_ROUNDS", 9);
  for (const auto* command : {&bare, &ours, &bareWithText}) Measure(watch, *command);  // fills the system's caches
  std::vector<double> shown[2], painted[2], rss[2], paintedWithText, listing;
  std::printf("start-up, %d interleaved rounds (bare window, Orvellis, bare window with text, sound library); "
              "load before: %s\n",
              rounds, LoadAverage().c_str());
  for (int round = 0; round < rounds; ++round) {
    Start measured[3] = {Measure(watch, bare), Measure(watch, ours), Measure(watch, bareWithText)};
    for (int which = 0; which < 3; ++which)
      if (measured[which].paintedMs < 0) {
        std::fprintf(stderr, "%s showed no window\n", which == 1 ? "Orvellis" : "the bare window");
        return 1;
      }
    paintedWithText.push_back(measured[2].paintedMs);
    for (int which = 0; which < 2; ++which) {
      shown[which].push_back(measured[which].shownMs);
      painted[which].push_back(measured[which].paintedMs);
      rss[which].push_back(measured[which].rssMiB);
    }
    listing.push_back(ListInputsMs(argv[0]));
  }
  std::printf("medians, with the ratio's median and (lowest to highest) over the rounds:\n");
  PrintRatio("start to shown, ms:", shown[1], shown[0], "");
  PrintRatio("start to first paint, ms:", painted[1], painted[0], "  (target at most 1.30)");
  std::printf("  the bare window showing one line of text: first paint %.1f ms, ratio to the bare window %s;\n"
              "    Orvellis to it %s\n",
              SpreadOf(paintedWithText).median, SpreadText(SpreadOf(RoundRatios(paintedWithText, painted[0]))).c_str(),
              SpreadText(SpreadOf(RoundRatios(painted[1], paintedWithText))).c_str());
  PrintRatio("RSS when visible, MiB:", rss[1], rss[0], "  (target at most 1.30)");
  std::printf("  the sound library's start (the server's inputs listed): %s ms (target a few ms)\n",
              SpreadText(SpreadOf(listing), "%.1f").c_str());
  std::printf("load after: %s\n", LoadAverage().c_str());
  return 0;
}
