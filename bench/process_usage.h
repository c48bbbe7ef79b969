#pragma once
// What a running process has cost so far, read from /proc: the CPU time of all its threads, to
// the nanosecond (the scheduler's own count, not the 10 ms ticks of /proc/PID/stat), and how often
// they went to sleep, each sleep ending in a wake-up. Threads that already ended are not counted,
// so a process is read while the threads that matter run.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

struct ProcessUsage {
  double cpuSeconds = 0;
  uint64_t wakeups = 0;
  bool read = false;  // the process was there
};

inline ProcessUsage ReadProcessUsage(pid_t pid) {
  ProcessUsage usage;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    uint64_t runNanoseconds = 0;
    std::ifstream(task.path() / "schedstat") >> runNanoseconds;
    usage.cpuSeconds += static_cast<double>(runNanoseconds) / 1e9;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) usage.wakeups += std::stoull(line.substr(line.find(':') + 1));
    usage.read = true;
  }
  return usage;
}

// What a process cost between two readings, per second of the time between them.
struct UsageRate {
  double cpuPercent = 0;  // of one core
  double wakeupsPerSecond = 0;
};

inline UsageRate RateBetween(const ProcessUsage& before, const ProcessUsage& after, double seconds) {
  return {100 * (after.cpuSeconds - before.cpuSeconds) / seconds,
          static_cast<double>(after.wakeups - before.wakeups) / seconds};
}
