/*
 * Shows Qt's own folder-only chooser, opening in Folder when one is set, and on acceptance of a
 * non-empty choice writes the path back into Folder.
 */
#include "toolkit/folder_dialog.h"

#include <QFile>
#include <QFileDialog>

bool TFolderDialog::Execute() {
  QFileDialog dialog(owner_, "Select Folder");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (!Folder.empty()) dialog.setDirectory(QFile::decodeName(Folder.c_str()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString chosen = dialog.selectedFiles().first();
  if (chosen.isEmpty()) return false;
  // encodeName gives the local file-name bytes, undoing decodeName from the opening step, so a
  // folder whose name is not UTF-8 comes back unchanged.
  Folder = QFile::encodeName(chosen).toStdString();
  return true;
}
