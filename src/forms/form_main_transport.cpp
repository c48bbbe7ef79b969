// Record, pause/resume, stop and play, the two device messages, and the display timers.
#include <QCloseEvent>
#include <QFile>
#include <iterator>

#include "core/format_time.h"
#include "core/paths.h"
#include "core/size_text.h"
#include "engine/wave_file.h"
#include "forms/form_main.h"
#include "forms/track_list_row.h"
#include "platform/file_access.h"
#include "platform/file_changes.h"
#include "platform/wavein.h"
#include "toolkit/application.h"

namespace {
// What the window shows in one transport state.
struct StateDisplay {
  TransportState state;
  const char* status;
  const char* pauseHint;
  bool busy;  // Pause and Stop usable; Record and Play not
  bool meterShown;
  const char* track;
  bool formatShown;  // the three labels of the recording format
  bool timersRunning;
};

constexpr StateDisplay kDisplays[] = {
    // state          status           pause hint busy  meter  track        format timers
    {tsIdle,         "Ready",         "Pause",  false, false, "New Track", true,  false},
    {tsPlaying,      "Playing",       "Pause",  true,  false, "Track",     false, true},
    {tsRecording,    "Recording",     "Pause",  true,  true,  "New Track", true,  true},
    {tsPlayPaused,   "Play Paused",   "Resume", true,  false, "Track",     false, false},
    {tsRecordPaused, "Record Paused", "Resume", true,  true,  "New Track", true,  false},
};

// Every state has its row, at the state's own place, so that a state looks its row up directly.
consteval bool EveryStateAtItsRow() {
  for (size_t i = 0; i < std::size(kDisplays); ++i)
    if (kDisplays[i].state != i) return false;
  return std::size(kDisplays) == tsRecordPaused + 1;
}
static_assert(EveryStateAtItsRow());

// Why the row's file cannot be played, for its user; empty for a file, whose reading the player
// judges.
std::string WhyNotPlayable(const std::string& path) {
  std::string why;
  const auto cannotPlay = [&](const std::string& reason) { return "Can't play \"" + path + "\": " + reason + "."; };
  switch (KindOfPath(path, why)) {
    case PathKind::kFile: return {};
    case PathKind::kNothing: return "The file \"" + path + "\" doesn't exist!";
    case PathKind::kFolder: return cannotPlay("it is a folder, not a sound file");
    case PathKind::kPipe: return cannotPlay("it is a pipe, not a sound file");
    case PathKind::kSocket: return cannotPlay("it is a socket, not a sound file");
    case PathKind::kDevice: return cannotPlay("it is a device, not a sound file");
    case PathKind::kOther: return cannotPlay("it is not a sound file");
    // Also what a folder on the way, which may not be searched, keeps from being known.
    case PathKind::kUnknown: return cannotPlay(why);
  }
  return {};
}

// Why a finished take's file is not there, for its user: its folder went, or it did itself.
std::string WhyTakeIsGone(const std::string& path) {
  std::string ignored;
  const bool folderStays = KindOfPath(ExtractFilePath(path), ignored) == PathKind::kFolder;
  return "The recording " + path + " is gone: " + (folderStays ? "the file" : "its folder") +
         " was removed or renamed while it was being recorded.";
}
}  // namespace

void TFormMain::SetState(TransportState state) {
  const TransportState before = FState;
  QWidget* const focused = focusWidget();
  FState = state;
  const StateDisplay& display = kDisplays[state];
  RunDisplayTimers();
  ShowStateStatus();
  TbnPause->SetHint(display.pauseHint);
  TbnRecord->setEnabled(!display.busy && HasSoundDevice());
  TbnPlay->setEnabled(!display.busy && HasSoundDevice());
  TbnPause->setEnabled(display.busy);
  TbnStop->setEnabled(display.busy);
  LblTrack->setText(display.track);
  for (QLabel* label : {LblChannels, LblSampleBit, LblSampleRate}) label->setVisible(display.formatShown);
  ProgressBarVol->setVisible(display.meterShown);
  // Hidden at every change; the media timer makes it blink while something runs.
  LblRun->setVisible(false);
  if (state == tsIdle) {
    LblTime->setText("00:00:00");
    LblSize->setText("");
    ProgressBarVol->setValue(0);
  }
  // The keyboard's focus follows the work: from a button the change has disabled to the one that
  // ends what began (Stop) or begins it again, not on to whatever comes next.
  if (focused && !focused->isEnabled() && (focused == TbnRecord || focused == TbnPlay || focused == TbnStop)) {
    const bool wasPlaying = before == tsPlaying || before == tsPlayPaused;
    (display.busy ? TbnStop : wasPlaying ? TbnPlay : TbnRecord)->setFocus();
  }
}

void TFormMain::ShowStateStatus() {
  TimerNotice->stop();
  LblStatus->setText(kDisplays[FState].status);
  LblStatus->setToolTip(FInputInUse);
  LblStatus->setAccessibleDescription(FInputInUse);
}

void TFormMain::ShowNotice(const std::string& text, const std::string& detail) {
  const QString whole = QFile::decodeName(text.c_str());
  LblStatus->setText(LblStatus->fontMetrics().elidedText(whole, Qt::ElideMiddle, LblStatus->width()));
  LblStatus->setToolTip(QFile::decodeName(detail.c_str()));
  LblStatus->setAccessibleDescription(LblStatus->toolTip());
  TimerNotice->start();
}

// While nobody can see the window the meter's timer rests, and the media timer's tick shows
// nothing: it only wakes the window, once a second, for the buffers the capture has handed back.
void TFormMain::RunDisplayTimers() {
  if (!kDisplays[FState].timersRunning) {
    StopDisplayTimers();
    return;
  }
  TimerMedia->start();
  if (Exposed())
    TimerProgressBar->start();
  else
    TimerProgressBar->stop();
}

// Nothing is painted that nobody sees: a window minimized, unmapped or on another workspace wakes
// for the capture alone, and once it is seen again it shows what is current at once.
void TFormMain::ExposedChanged() {
  if (FPlayer) FPlayer->SetRecordWatched(Exposed());
  if (Exposed() && kDisplays[FState].timersRunning) ShowMediaValues();
  RunDisplayTimers();
}

void TFormMain::StopDisplayTimers() {
  TimerMedia->stop();
  TimerProgressBar->stop();
}

std::string TFormMain::NewRecordingName() const {
  return FDefaultDir + "Untitled" + std::to_string(FTrackNo) + ".wav";
}

bool TFormMain::CreateRecordingFile(std::string& name) {
  for (;;) {
    name = NewRecordingName();
    bool taken = false;
    if (CreateWaveFile(FChannels, FBitsPerSample, FSampleRate, name, &taken)) return true;
    if (!taken) return false;
    ++FTrackNo;
  }
}

void TFormMain::TbnRecordClick(QObject*) {
  if (RefusedAsGoneInput()) return;
  std::string name;
  if (!CreateRecordingFile(name)) {
    Application->MessageBox("Can't create temporary sound file " + name + ".", "Error", MB_ICONINFORMATION);
    ++FTrackNo;  // the next attempt moves on to the next number
    return;
  }
  FTakeFiles.clear();
  WAVEFORMATEX format{};
  FPlayer->SetFormat(&format, FChannels, FBitsPerSample, FSampleRate);
  if (!FPlayer->StartRecord(static_cast<UINT>(FDeviceId), format, name)) {
    FPlayer->StopRecord();  // releases what StartRecord opened; the engine has said what failed
    RemoveFile(name);  // nothing was recorded into it
    return;
  }
  ProgressBarVol->setRange(0, FBitsPerSample == 8 ? 127 : 32767);
  SetState(tsRecording);
}

void TFormMain::TbnPauseClick(QObject*) {
  switch (FState) {
    case tsRecording:
      FPlayer->PauseRecord();
      SetState(tsRecordPaused);
      break;
    case tsPlaying:
      FPlayer->PausePlay();
      SetState(tsPlayPaused);
      break;
    case tsRecordPaused:
      FPlayer->ResumeRecord();
      SetState(tsRecording);
      break;
    case tsPlayPaused:
      if (FPlayEndedWhilePaused) {
        EndPlayback();  // nothing is left to play
        break;
      }
      FPlayer->ResumePlay();
      SetState(tsPlaying);
      break;
    case tsIdle:
      break;
  }
}

void TFormMain::TbnStopClick(QObject*) {
  StopDisplayTimers();  // first: the engine's messages run the event loop, where the timers would tick
  const bool recording = FState == tsRecording || FState == tsRecordPaused;
  if (recording) {
    FPlayer->StopRecord();
    ListFinishedRecording(FTrackNo++);
  } else if (FState == tsPlaying || FState == tsPlayPaused) {
    FPlayer->StopPlay();
  }
  SetState(tsIdle);
  if (recording) ConvertFinishedRecording();
}

// A row for the file the engine has just finished, under the number its name carries. A file
// that is no longer there (it or its folder went during the take) gets no row but a word of why.
void TFormMain::ListFinishedRecording(int32_t number) {
  const std::string path = FPlayer->FileName();
  if (std::string ignored; KindOfPath(path, ignored) == PathKind::kNothing) {
    Application->MessageBox(WhyTakeIsGone(path), "Error", MB_ICONINFORMATION);
    return;
  }
  const TakeFile file{path, std::to_string(number), FormatTime(FPlayer->GetRecordedDuration())};
  AppendTrackRow(LvwSoundFile, file.caption, file.duration, file.path);
  FTakeFiles.push_back(file);
}

std::string TFormMain::MakeNextTakeFile() {
  const int32_t full = FTrackNo++;
  std::string next;
  if (!CreateRecordingFile(next)) {
    FTrackNo = full;  // the take ends in the full file, which Stop lists
    return {};
  }
  ListFinishedRecording(full);
  const std::string fullName = ExtractFileName(FPlayer->FileName());
  ShowNotice("Next: " + ExtractFileName(next),
             fullName + " holds as much as a WAV file can: the recording goes on in " + ExtractFileName(next) + ".");
  return next;
}

void TFormMain::TbnPlayClick(QObject*) {
  QTreeWidgetItem* row = SelectedRowOrNotice();
  if (!row) return;
  const std::string path = RowPath(*row);
  if (const std::string why = WhyNotPlayable(path); !why.empty()) {
    Application->MessageBox(why, "Error", MB_ICONINFORMATION);
    return;
  }
  if (!FPlayer->StartPlay(path)) return;
  FPlayEndedWhilePaused = false;
  SetState(tsPlaying);
}

void TFormMain::OnMciNotify(TMessage& message) {
  // A play paused at its very end: the notice came after the pause, and the resume ends it.
  if (FState == tsPlayPaused) FPlayEndedWhilePaused = true;
  if (FState != tsPlaying) return;  // a notice after Stop is stale
  FPlayer->OnPlayEnded(message.WParam);  // a device that failed is told of first
  AfterReports([this] {
    if (FState == tsPlaying) EndPlayback();
  });
}

void TFormMain::EndPlayback() {
  FPlayer->StopPlay();
  SetState(tsIdle);
}

void TFormMain::OnWimData(TMessage& message) {
  FPlayer->OnBufferDone(reinterpret_cast<HWAVEIN>(message.WParam), reinterpret_cast<WAVEHDR*>(message.LParam));
}

void TFormMain::EndHaltedTake() {
  if ((FState == tsRecording || FState == tsRecordPaused) && FPlayer->RecordingHalted()) TbnStopClick(TbnStop);
}

void TFormMain::TimerMediaTimer(QObject*) {
  ShowMediaValues();
  LblRun->setVisible(LblRun->isHidden());  // blinks: the visible property, not on-screen state
}

void TFormMain::ShowMediaValues() {
  if (FState == tsPlaying) {
    const int length = FPlayer->GetPlayLength();
    const int position = FPlayer->GetPlayPosition();
    LblTime->setText(QString::fromStdString(FormatTime(length) + " / " + FormatTime(position)));
  } else if (FState == tsRecording) {
    LblTime->setText(QString::fromStdString(FormatTime(FPlayer->GetRecordPosition())));
    ProgressBarVol->setValue(FPlayer->GetPeak());
    LblSize->setText(QString::fromStdString(FormatKBytes(FPlayer->BytesRecorded())));
    // A loss is told as it happens, not only when a long take ends.
    if (const std::string lost = FPlayer->NewLoss(); !lost.empty())
      ShowNotice(lost, lost + ". The recording goes on; its end tells of all it lost.");
  }
}

void TFormMain::TimerProgressBarTimer(QObject*) {
  if (FState == tsRecording)
    ProgressBarVol->setValue(FPlayer->GetPeak());
  else if (FState == tsPlaying)
    ProgressBarVol->setValue(FPlayer->GetPlayPeak());
}

void TFormMain::FinishRunningMedia() {
  FPlayer->Shutdown();  // a running capture gets its final header, a playback is closed
  SetState(tsIdle);
}

void TFormMain::closeEvent(QCloseEvent* event) {
  FinishRunningMedia();
  TForm::closeEvent(event);
}
