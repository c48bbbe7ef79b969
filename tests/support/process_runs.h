#pragma once
#include <sys/types.h>

#include <QFile>
#include <QString>

// Whether the process runs: one that has ended and waits to be collected, by its parent or by
// whoever adopted it, does not.
inline bool ProcessRuns(pid_t pid) {
  QFile stat(QString("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray fields = stat.readAll();
  const QByteArray state = fields.mid(fields.lastIndexOf(')') + 2, 1);
  return state != "Z" && state != "X";
}
