#include "toolkit/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {
// "WAV file (*.wav)|*.wav" -> "WAV file (*.wav)": Qt reads the patterns out of the description.
QStringList QtFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = parts[i + 1].split(';').join(' ');
    filters << (parts[i].contains('(') ? parts[i] : parts[i] + " (" + patterns + ")");
  }
  return filters;
}
}  // namespace

bool TFileDialog::Execute() {
  QFileDialog dialog(owner_);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(forSaving_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode((Options & ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Options & ofOverwritePrompt));
  const QStringList filters = QtFilters(Filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(FilterIndex > 0 ? FilterIndex - 1 : 0, filters.first()));
  }
  if (!DefaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(DefaultExt));
  if (!FileName.empty()) dialog.selectFile(QString::fromStdString(FileName));
  while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    const QString chosen = dialog.selectedFiles().first();
    const QFileInfo info(chosen);
    if ((Options & ofNoReadOnlyReturn) && info.exists() && !info.isWritable()) {
      QMessageBox refusal(QMessageBox::Warning, dialog.windowTitle(),
                          chosen + "\nThis file is read-only. Choose another name.", QMessageBox::Ok, &dialog);
      refusal.setTextFormat(Qt::PlainText);  // a name with markup in it is shown as it is
      refusal.exec();
      continue;
    }
    FileName = chosen.toStdString();
    return true;
  }
  return false;
}
