/*
 * Picks the start-up recording folder: the program's folder, then the desktop's Music folder, then
 * home.
 */
#include "forms/recording_folder.h"

#include <QFile>
#include <QStandardPaths>

#include "core/paths.h"
#include "platform/file_access.h"
#include "platform/file_changes.h"

namespace {
std::string DesktopFolder(QStandardPaths::StandardLocation location) {
  // encodeName turns the location's text into file-system bytes, and a location Qt cannot find
  // gives an empty string.
  return QFile::encodeName(QStandardPaths::writableLocation(location)).toStdString();
}
}  // namespace

std::string DefaultRecordingFolder(const std::string& programFolder) {
  if (CanMakeFilesIn(programFolder)) return programFolder;
  const std::string music = DesktopFolder(QStandardPaths::MusicLocation);
  if (!music.empty() && MakeFolders(music)) return IncludeTrailingSlash(music);
  return IncludeTrailingSlash(DesktopFolder(QStandardPaths::HomeLocation));
}
