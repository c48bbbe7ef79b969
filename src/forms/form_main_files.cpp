// Save the selected recording under another name, remove it from the list; and what may not be
// written over.
#include <QString>

#include "core/paths.h"
#include "forms/form_main.h"
#include "platform/same_file.h"
#include "forms/track_list_row.h"
#include "platform/file_copy.h"
#include "toolkit/application.h"
#include "toolkit/file_dialogs.h"

// Returns true, after telling the user, only when media is running and path is the same file the
// player holds. When idle, any path passes without comparing. The message says "being recorded" in
// both record states and "being played" otherwise.
bool TFormMain::RefusedAsLiveFile(const std::string& path) {
  if (FState == tsIdle || !SameFile(path, FPlayer->FileName())) return false;
  const bool recording = FState == tsRecording || FState == tsRecordPaused;
  Application->MessageBox("Can't write over " + path + ": it is the file " +
                              (recording ? "being recorded" : "being played") + " now.",
                          "Error", MB_ICONINFORMATION);
  return true;
}

void TFormMain::TbnSaveClick(QObject*) {
  QTreeWidgetItem* row = SelectedRowOrNotice();
  if (!row) return;
  const std::string source = RowPath(*row);
  // The extension is lowercased, so "TAKE.WAV" gets the WAV filter. Any other extension stops with
  // a notice before a dialog opens.
  const QString extension = QString::fromStdString(ExtractFileExt(source)).toLower();
  TSaveDialog dialog(this);
  if (extension == ".wav") {
    dialog.Filter = "WAV file (*.wav)|*.wav";
    dialog.DefaultExt = "wav";
  } else if (extension == ".mp3") {
    dialog.Filter = "MP3 file (*.mp3)|*.mp3";
    dialog.DefaultExt = "mp3";
  } else {
    ShowMessage("Invalid file!");
    return;
  }
  dialog.FilterIndex = 0;
  dialog.Options = ofOverwritePrompt | ofNoReadOnlyReturn;
  if (!dialog.Execute()) return;
  // Checked after the dialog, because its overwrite prompt alone would still let the user pick the
  // live file.
  if (RefusedAsLiveFile(dialog.FileName)) return;
  // With false as the last argument, CopyFileA writes over an existing target, which the dialog
  // has already confirmed. On success the row points at the copy, so a later Play opens the new
  // name.
  if (CopyFileA(source.c_str(), dialog.FileName.c_str(), false))
    SetRowPath(*row, dialog.FileName);
  else
    Application->MessageBox("Can't Save file as " + dialog.FileName, "Error", MB_ICONINFORMATION);
}

void TFormMain::TbnRemoveClick(QObject*) {
  QTreeWidgetItem* row = SelectedRowOrNotice();
  if (!row) return;
  delete row;  // the file stays on disk; only the row goes
}
