#pragma once
#include <string>

// Where the engine's failures go: the window that owns the engine shows each to the user, once the
// engine's call has returned. GUI thread only.
class EngineReport {
 public:
  virtual void Report(const std::string& text, const std::string& caption) = 0;

 protected:
  ~EngineReport() = default;
};
