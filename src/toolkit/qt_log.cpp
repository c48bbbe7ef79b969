#include "toolkit/qt_log.h"

#include <QString>

#include "platform/log.h"

Q_LOGGING_CATEGORY(ToolkitLog, "orvellis.toolkit", QtWarningMsg)
Q_LOGGING_CATEGORY(FormsLog, "orvellis.forms", QtWarningMsg)

namespace {
Q_LOGGING_CATEGORY(PlatformLog, "orvellis.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(SoundLog, "orvellis.sound", QtWarningMsg)
Q_LOGGING_CATEGORY(EngineLog, "orvellis.engine", QtWarningMsg)

const QLoggingCategory& CategoryOf(LogLayer layer) {
  switch (layer) {
    case LogLayer::kPlatform: return PlatformLog();
    case LogLayer::kSound: return SoundLog();
    case LogLayer::kEngine: return EngineLog();
  }
  return PlatformLog();
}

class QtLogSink final : public LogSink {
 public:
  void Write(LogLayer layer, LogLevel level, const std::string& text) override {
    const QLoggingCategory& category = CategoryOf(layer);
    // A path's bytes that are not UTF-8 show as replacement characters: the line is for reading.
    if (level == LogLevel::kWarning)
      qCWarning(category).noquote() << QString::fromStdString(text);
    else
      qCDebug(category).noquote() << QString::fromStdString(text);
  }
};
}  // namespace

void InstallQtLog() {
  static QtLogSink sink;  // trivially destroyed: still there for a thread that logs during the exit
  InstallLogSink(&sink);
}
