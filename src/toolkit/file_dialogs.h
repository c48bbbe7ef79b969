#pragma once
#include <string>

class QWidget;

// File-open and file-save dialogs in the class library's manner: a "Description|*.ext" filter,
// a default extension, option flags, the chosen FileName after Execute returns true. They use
// Qt's own dialog on every desktop, so they look and behave the same everywhere.
enum TOpenOption : unsigned {
  ofOverwritePrompt = 0x1,   // ask before an existing file is chosen for saving
  ofNoReadOnlyReturn = 0x2,  // a file that cannot be written cannot be chosen
  ofFileMustExist = 0x4,     // only an existing file can be chosen
};

class TFileDialog {
 public:
  std::string Filter;      // "Description|pattern", pairs separated by '|'
  std::string DefaultExt;  // without the point
  int FilterIndex = 0;     // 0 and 1 both name the first filter
  unsigned Options = 0;
  std::string FileName;

  // Runs the dialog modally; true when the user chose a file.
  bool Execute();

 protected:
  TFileDialog(QWidget* owner, bool forSaving) : owner_(owner), forSaving_(forSaving) {}

 private:
  QWidget* owner_;
  bool forSaving_;
};

class TOpenDialog : public TFileDialog {
 public:
  explicit TOpenDialog(QWidget* owner) : TFileDialog(owner, false) {}
};

class TSaveDialog : public TFileDialog {
 public:
  explicit TSaveDialog(QWidget* owner) : TFileDialog(owner, true) {}
};
