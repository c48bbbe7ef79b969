#include "forms/recording_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/paths.h"

namespace {
// A folder in which the user can make a file: writable and searchable.
bool UserCanWriteIn(const QString& folder) {
  const QFileInfo info(folder);
  return info.isDir() && info.isWritable() && info.isExecutable();
}
}  // namespace

std::string DefaultRecordingFolder(const std::string& programFolder) {
  if (UserCanWriteIn(QString::fromStdString(programFolder))) return programFolder;
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  if (!music.isEmpty() && QDir().mkpath(music)) return IncludeTrailingSlash(music.toStdString());
  return IncludeTrailingSlash(QDir::homePath().toStdString());
}
