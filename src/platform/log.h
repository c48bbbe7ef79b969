#pragma once
// The program's trace of the failures it handles (a write the disk refused, a child that died, a
// device gone), for a bug report: what its windows tell their user leaves a line here too, with
// what the user is not told (the path or device, the system's error text or code). Any thread may
// log; the installed sink writes it (the toolkit's, into Qt's categorised logging: standard error,
// one category per layer). With no sink installed nothing is written.
//
//   LogWarning(LogLayer::kSound, "Device " + name + " is gone; the take ends");
//   const int error = errno;
//   LogFailure(LogLayer::kSound, error, "Can't open " + device);
//
// A warning is one short line for a failure that was handled; a normal path (a take, a
// conversion, a playback that went well) writes none. Debug lines, shown only when asked for
// (QT_LOGGING_RULES="orvellis.*.debug=true"), follow a run's steps.
#include <string>

// The layer a line comes from; each has its category: "orvellis.platform", "orvellis.sound",
// "orvellis.engine". (Core logs nothing, its functions answer; the toolkit and the forms log into
// their Qt categories directly, toolkit/qt_log.h.)
enum class LogLayer { kPlatform, kSound, kEngine };

enum class LogLevel { kDebug, kWarning };

void LogWarning(LogLayer layer, const std::string& text);
void LogDebug(LogLayer layer, const std::string& text);

// A warning for a call that failed with the errno value error: "<what>: No space left on device"
// (the system's text, safe from any thread). Take errno before making what's text, which may
// change it.
void LogFailure(LogLayer layer, int error, const std::string& what);

class LogSink {
 public:
  virtual void Write(LogLayer layer, LogLevel level, const std::string& text) = 0;

 protected:
  ~LogSink() = default;
};

// The sink behind the calls above; not owned. It has to live to the end of the process, since a
// thread still running at the exit may log.
void InstallLogSink(LogSink* sink);
