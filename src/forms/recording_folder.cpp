#include "forms/recording_folder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "core/paths.h"
#include "platform/file_access.h"

std::string DefaultRecordingFolder(const std::string& programFolder) {
  if (CanMakeFilesIn(programFolder)) return programFolder;
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  if (!music.isEmpty() && QDir().mkpath(music)) return IncludeTrailingSlash(QFile::encodeName(music).toStdString());
  return IncludeTrailingSlash(QFile::encodeName(QDir::homePath()).toStdString());
}
