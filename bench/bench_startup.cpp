// Start-up: from the program's start to its window shown and to its first paint, and the memory
// it holds once visible, Orvellis against a frameless window of the same size built in the same
// tree (bench_bare_window) showing one line of text, what any window that shows text pays for
// Qt's fonts; that window against the same window bare; and the window with text loading the
// sound libraries the recorder links (bench_bare_window_linked), what they cost any recorder's
// start; and that window showing, in plain Qt, what the recorder builds before its first paint
// (recorder_layout.h), what any program with this layout pays. Measured from the outside on the X display that tools/bench.sh starts, in interleaved
// rounds. Also how long the sound library's start takes (its list of the sound server's inputs),
// in a process of its own each round.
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

// The ratio of two rounds' figures: its median and (lowest to highest).
std::string RatioText(const std::vector<double>& ours, const std::vector<double>& peer) {
  return SpreadText(SpreadOf(RoundRatios(ours, peer)));
}

void PrintRatio(const char* what, const std::vector<double>& ours, const std::vector<double>& peer,
                const char* target) {
  std::printf("  %-22s Orvellis %8.1f, window with text %8.1f; ratio %s%s\n", what, SpreadOf(ours).median,
              SpreadOf(peer).median, RatioText(ours, peer).c_str(), target);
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
      bareWithText{BARE_WINDOW_PROGRAM, "--with-text"}, linkedWithText{LINKED_WINDOW_PROGRAM, "--with-text"},
      linkedLayout{LINKED_WINDOW_PROGRAM, "--recorder-layout"};
  const int rounds = RoundsFromEnvironment("ORVELLIS_BENCH_ROUNDS", 9);
  const std::vector<std::string>* const commands[] = {&bare, &ours, &bareWithText, &linkedWithText, &linkedLayout};
  const char* const names[] = {"the bare window", "Orvellis", "the window with text", "the linked window with text",
                               "the linked window with the recorder's layout"};
  enum { kBare, kOurs, kWithText, kLinked, kLayout, kPrograms };
  for (const auto* command : commands) Measure(watch, *command);  // fills the system's caches
  std::vector<double> shown[kPrograms], painted[kPrograms], rss[kPrograms], listing;
  std::printf("start-up, %d interleaved rounds (bare window, Orvellis, bare window with text, that window linked with "
              "the sound libraries, the linked window with the recorder's layout, sound library); load before: %s\n",
              rounds, LoadAverage().c_str());
  for (int round = 0; round < rounds; ++round) {
    Start measured[kPrograms];
    for (int which = 0; which < kPrograms; ++which) measured[which] = Measure(watch, *commands[which]);
    for (int which = 0; which < kPrograms; ++which) {
      if (measured[which].paintedMs < 0) {
        std::fprintf(stderr, "%s showed no window\n", names[which]);
        return 1;
      }
      shown[which].push_back(measured[which].shownMs);
      painted[which].push_back(measured[which].paintedMs);
      rss[which].push_back(measured[which].rssMiB);
    }
    listing.push_back(ListInputsMs(argv[0]));
  }
  // The yardstick is the window showing text: what any window that shows text can reach.
  std::printf("medians, with the ratio's median and (lowest to highest) over the rounds:\n");
  PrintRatio("start to shown, ms:", shown[kOurs], shown[kWithText], "");
  PrintRatio("start to first paint, ms:", painted[kOurs], painted[kWithText], "  (target at most 1.10)");
  PrintRatio("RSS when visible, MiB:", rss[kOurs], rss[kWithText], "  (target at most 1.25)");
  std::printf("  the window with text against the bare one: first paint %.1f ms against %.1f, ratio %s; RSS %.1f MiB "
              "against %.1f, ratio %s\n",
              SpreadOf(painted[kWithText]).median, SpreadOf(painted[kBare]).median,
              RatioText(painted[kWithText], painted[kBare]).c_str(), SpreadOf(rss[kWithText]).median,
              SpreadOf(rss[kBare]).median, RatioText(rss[kWithText], rss[kBare]).c_str());
  std::printf("  the window with text loading the sound libraries (ALSA, libpulse, libsndfile, libspeexdsp), against "
              "the window with text: first paint %.1f ms, ratio %s; RSS %.1f MiB, ratio %s. Orvellis against it: first "
              "paint %s, RSS %s\n",
              SpreadOf(painted[kLinked]).median, RatioText(painted[kLinked], painted[kWithText]).c_str(),
              SpreadOf(rss[kLinked]).median, RatioText(rss[kLinked], rss[kWithText]).c_str(),
              RatioText(painted[kOurs], painted[kLinked]).c_str(), RatioText(rss[kOurs], rss[kLinked]).c_str());
  std::printf("  the linked window with the recorder's layout in plain Qt, against the window with text: first paint "
              "%.1f ms, ratio %s; RSS %.1f MiB, ratio %s. Orvellis against it: first paint %s, RSS %s\n",
              SpreadOf(painted[kLayout]).median, RatioText(painted[kLayout], painted[kWithText]).c_str(),
              SpreadOf(rss[kLayout]).median, RatioText(rss[kLayout], rss[kWithText]).c_str(),
              RatioText(painted[kOurs], painted[kLayout]).c_str(), RatioText(rss[kOurs], rss[kLayout]).c_str());
  std::printf("  the sound library's start (the server's inputs listed): %s ms (target a few ms)\n",
              SpreadText(SpreadOf(listing), "%.1f").c_str());
  std::printf("load after: %s\n", LoadAverage().c_str());
  return 0;
}
