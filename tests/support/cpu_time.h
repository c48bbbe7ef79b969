#pragma once
// What the test process has used of the processor, to show that a thread does not spin.
#include <ctime>

inline double ProcessCpuSeconds() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}
