#pragma once
#include <string>

class QWidget;

// The folder chooser: a dialog titled "Select Folder" that offers only folders and opens in
// Folder. Execute returns true with the chosen folder in Folder (without a trailing slash, except
// for the root "/"); when the user cancels, or the dialog yields no path, it returns false and
// Folder stays as it was. It uses Qt's own dialog on every desktop, so it looks and behaves the
// same everywhere.
class TFolderDialog {
 public:
  explicit TFolderDialog(QWidget* owner) : owner_(owner) {}

  std::string Folder;

  bool Execute();

 private:
  QWidget* owner_;
};
