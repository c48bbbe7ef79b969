#include "platform/log.h"

#include <cstring>

#include "platform/installed_driver.h"

namespace {
InstalledDriver<LogSink> installed;

// Unlike strerror's, this text is never in a buffer another thread may be writing.
std::string ErrnoText(int error) {
  const char* text = strerrordesc_np(error);
  return text ? text : "error " + std::to_string(error);
}
}  // namespace

void InstallLogSink(LogSink* sink) { installed.Install(sink); }

void LogWarning(LogLayer layer, const std::string& text) {
  installed.Call(&LogSink::Write, layer, LogLevel::kWarning, text);
}

void LogDebug(LogLayer layer, const std::string& text) {
  installed.Call(&LogSink::Write, layer, LogLevel::kDebug, text);
}

void LogFailure(LogLayer layer, int error, const std::string& what) {
  LogWarning(layer, what + ": " + ErrnoText(error));
}
