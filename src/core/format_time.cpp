/*
 * Turns a millisecond count into zero-padded hh:mm:ss text, so 3725000 ms gives 01:02:05.
 */
#include "core/format_time.h"

#include <cstdio>

std::string FormatTime(int32_t milliseconds) {
  const int32_t seconds = milliseconds / 1000;
  char text[40];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60,
                (seconds % 3600) % 60);
  return text;
}
