#include "support/pactl.h"

#include <QProcess>

bool Pactl(const QStringList& arguments, QString* output) {
  QProcess pactl;
  pactl.start("pactl", arguments);
  if (!pactl.waitForFinished(5000) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0)
    return false;
  if (output) *output = QString::fromUtf8(pactl.readAllStandardOutput());
  return true;
}
