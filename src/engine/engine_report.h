#pragma once
#include <string>

// Where the engine's failures go: the window that owns the engine shows each to the user. GUI
// thread only. A report may run the event loop (a modal box does), so device messages can be
// handled before it returns; the engine goes on only once it has.
class EngineReport {
 public:
  virtual void Report(const std::string& text, const std::string& caption) = 0;

 protected:
  ~EngineReport() = default;
};
