/*
 * Runs TFileDialog as Qt's non-native file dialog. It turns the class library's filter string into
 * Qt name filters and the chosen path back into the file system's bytes. Execute reopens the
 * dialog until a choice passes the read-only and overwrite checks or the user cancels.
 */
#include "toolkit/file_dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {
// "WAV file (*.wav)|*.wav" -> "WAV file (*.wav)": Qt reads the patterns out of the description.
QStringList QtFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList filters;
  // Description and patterns are taken in pairs, and a trailing description without patterns is
  // dropped. Patterns separated by ';' are joined with spaces and appended in parentheses only
  // when the description has none, so "Sound|*.wav;*.aiff" becomes "Sound (*.wav *.aiff)".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = parts[i + 1].split(';').join(' ');
    filters << (parts[i].contains('(') ? parts[i] : parts[i] + " (" + patterns + ")");
  }
  return filters;
}

// A box over the dialog; a name with markup in it is shown as it is, not formatted.
QMessageBox::StandardButton AskOver(QFileDialog& dialog, QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton byDefault) {
  QMessageBox box(icon, dialog.windowTitle(), text, buttons, &dialog);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(byDefault);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}
}  // namespace

bool TFileDialog::Execute() {
  QFileDialog dialog(owner_);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(forSaving_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode((Options & ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);  // asked below, where the name shows as it is
  const QStringList filters = QtFilters(Filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // FilterIndex counts from one; 0 and 1 give the first filter, and an index past the end falls
    // back to the first as well.
    dialog.selectNameFilter(filters.value(FilterIndex > 0 ? FilterIndex - 1 : 0, filters.first()));
  }
  if (!DefaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(DefaultExt));
  if (!FileName.empty()) dialog.selectFile(QFile::decodeName(FileName.c_str()));
  // Each refusal below continues the loop and shows the same dialog again. Cancelling, or
  // accepting with no file, returns false and leaves FileName unchanged.
  while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    const QString chosen = dialog.selectedFiles().first();
    const QFileInfo info(chosen);
    if ((Options & ofNoReadOnlyReturn) && info.exists() && !info.isWritable()) {
      AskOver(dialog, QMessageBox::Warning, chosen + "\nThis file is read-only. Choose another name.", QMessageBox::Ok,
              QMessageBox::Ok);
      continue;
    }
    if (forSaving_ && (Options & ofOverwritePrompt) && info.exists() &&
        AskOver(dialog, QMessageBox::Warning, info.fileName() + " already exists.\nDo you want to replace it?",
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
      continue;
    // encodeName turns the path back into the file system's bytes, the reverse of the decodeName
    // used to preselect it.
    FileName = QFile::encodeName(chosen).toStdString();
    return true;
  }
  return false;
}
