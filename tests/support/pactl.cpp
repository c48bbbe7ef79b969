/*
 * Runs pactl as a child process and ties a loaded module to an object's lifetime: ServerModule
 * keeps the index that load-module prints, and Unload hands it to unload-module.
 */
#include "support/pactl.h"

#include <QProcess>

bool Pactl(const QStringList& arguments, QString* output) {
  QProcess pactl;
  pactl.start("pactl", arguments);
  // A run that takes over five seconds, crashes or exits nonzero counts as a failure, and its
  // output is not read.
  if (!pactl.waitForFinished(5000) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0)
    return false;
  if (output) *output = QString::fromUtf8(pactl.readAllStandardOutput());
  return true;
}

ServerModule::ServerModule(const QStringList& loadArguments) {
  QString index;
  // Trimming drops the newline after the printed index; a failed load leaves index_ empty, so
  // Loaded is false.
  if (Pactl(QStringList{"load-module"} + loadArguments, &index)) index_ = index.trimmed();
}

void ServerModule::Unload() {
  if (Loaded()) Pactl({"unload-module", index_});
  // Clearing after the attempt makes a second Unload, such as the destructor's after an explicit
  // one, do nothing.
  index_.clear();
}

bool OnPipeWire() { return qEnvironmentVariableIsSet("PIPEWIRE_RUNTIME_DIR"); }

QStringList NullSinkArguments(const QString& name, const QString& description, int rate) {
  return {"module-null-sink", "sink_name=" + name, "rate=" + QString::number(rate), "channels=2",
          "sink_properties='device.description=\"" + description + "\"'"};
}

QStringList NullSourceArguments(const QString& name, const QString& description) {
  if (OnPipeWire())
    return {"module-null-sink", "sink_name='" + name + "'", "media.class=Audio/Source/Virtual", "channels=2",
            "sink_properties='device.description=\"" + description + "\"'"};
  return {"module-null-source", "source_name=" + name, "description='" + description + "'"};
}
