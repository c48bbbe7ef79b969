// The three ways to an MP3 file: the selected recording, any WAV file, and each recording as
// Stop finishes it.
#include <utility>

#include "forms/encode_to_mp3.h"
#include "forms/form_main.h"
#include "platform/same_file.h"
#include "forms/track_list_row.h"
#include "platform/wave_file_check.h"
#include "toolkit/application.h"
#include "toolkit/file_dialogs.h"

namespace {
// The MP3 file beside a recording: the path's last three characters, whatever they are, become
// "mp3".
std::string Mp3PathFor(const std::string& source) {
  return source.substr(0, source.size() < 3 ? 0 : source.size() - 3) + "mp3";
}
}  // namespace

void TFormMain::TbnConvertClick(QObject*) {
  QTreeWidgetItem* row = SelectedRowOrNotice();
  if (!row) return;
  const std::string source = RowPath(*row);
  const std::string destination = Mp3PathFor(source);
  // A row an earlier conversion added: the encoder must not write the file it reads.
  if (destination == source) {
    Application->MessageBox("This file is already an MP3 file.", "Error", MB_ICONINFORMATION);
    return;
  }
  if (RefusedAsLiveFile(destination)) return;
  const int below = LvwSoundFile->indexOfTopLevelItem(row) + 1;
  const std::string caption = row->text(0).toStdString();
  const std::string duration = row->text(1).toStdString();
  if (EncodeToMp3(source, destination, FLameOptions))
    InsertTrackRow(LvwSoundFile, below, caption, duration, destination);
}

void TFormMain::TbnWaveToMp3Click(QObject*) {
  TOpenDialog openDialog(this);
  openDialog.Options = ofFileMustExist;
  openDialog.Filter = "WAV file (*.wav)|*.wav";
  openDialog.FilterIndex = 0;
  if (!openDialog.Execute()) return;
  const std::string source = openDialog.FileName;
  if (std::string why; !CheckPcmWaveFile(source, why)) {
    Application->MessageBox("The file " + source + " is not a PCM WAV file, so it cannot be converted to MP3. " + why,
                            "Error", MB_ICONINFORMATION);
    return;
  }

  TSaveDialog saveDialog(this);
  saveDialog.Options = ofOverwritePrompt | ofNoReadOnlyReturn;
  saveDialog.Filter = "MP3 file (*.mp3)|*.mp3";
  saveDialog.DefaultExt = "mp3";
  saveDialog.FilterIndex = 0;
  if (!saveDialog.Execute()) return;
  const std::string destination = saveDialog.FileName;

  // Choosing the WAV file itself as the MP3 file would have the encoder overwrite what it reads.
  if (SameFile(source, destination)) {
    Application->MessageBox("The MP3 file must not be the WAV file itself.", "Error", MB_ICONINFORMATION);
    return;
  }
  if (RefusedAsLiveFile(destination)) return;
  EncodeToMp3(source, destination, FLameOptions);
}

void TFormMain::ConvertFinishedRecording() {
  if (!FConvertToMp3) return;
  for (const TakeFile& file : std::exchange(FTakeFiles, {})) {
    const std::string destination = Mp3PathFor(file.path);
    if (EncodeToMp3(file.path, destination, FLameOptions))
      AppendTrackRow(LvwSoundFile, file.caption, file.duration, destination);
  }
}
