#pragma once
// Figures from interleaved rounds: the peer and ours are measured in turn, round after round, so
// that whatever else the machine does meanwhile weighs on both alike; each round gives one ratio,
// and the median of the ratios is printed with their spread (lowest and highest), never one run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct Spread {
  double median = 0, low = 0, high = 0;
};

inline Spread SpreadOf(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  const double median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  return {median, values.front(), values.back()};
}

// ours[i] / peer[i] for every round.
inline std::vector<double> RoundRatios(const std::vector<double>& ours, const std::vector<double>& peer) {
  std::vector<double> ratios;
  for (size_t i = 0; i < std::min(ours.size(), peer.size()); ++i)
    if (peer[i] > 0) ratios.push_back(ours[i] / peer[i]);
  return ratios;
}

// "1.23 (1.10 to 1.40)" with the number format given.
inline std::string SpreadText(const Spread& spread, const char* format = "%.2f") {
  char median[32], low[32], high[32];
  std::snprintf(median, sizeof median, format, spread.median);
  std::snprintf(low, sizeof low, format, spread.low);
  std::snprintf(high, sizeof high, format, spread.high);
  return std::string(median) + " (" + low + " to " + high + ")";
}

// A positive count from the environment, or the default.
inline int RoundsFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int value = text ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}

// The machine's load over the last minute, as a reader of the figures should know it.
inline std::string LoadAverage() {
  double load[3] = {0, 0, 0};
  FILE* file = std::fopen("/proc/loadavg", "r");
  if (file) {
    if (std::fscanf(file, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = -1;
    std::fclose(file);
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
  return text;
}
