#pragma once

#include <mutex>

// Held by a thread while it queues work for the GUI thread, and taken there before the work is
// looked at: the hand-over goes through Qt's event queue, whose locking the thread sanitizer
// cannot see, so without it every queued object would look raced over.
inline std::mutex& CrossThreadHandOver() {
  static std::mutex handOver;
  return handOver;
}
