// Record, pause/resume, stop and play, the two device messages, and the display timers.
#include <QCloseEvent>
#include <QFileInfo>

#include "core/format_time.h"
#include "core/paths.h"
#include "core/size_text.h"
#include "engine/wave_file.h"
#include "forms/form_main.h"
#include "forms/track_list_row.h"
#include "platform/wavein.h"
#include "toolkit/application.h"

void TFormMain::StartDisplayTimers() {
  TimerMedia->start();
  TimerProgressBar->start();
}

void TFormMain::StopDisplayTimers() {
  TimerMedia->stop();
  TimerProgressBar->stop();
}

void TFormMain::SetTransportButtons(bool busy) {
  TbnRecord->setEnabled(!busy);
  TbnPlay->setEnabled(!busy);
  TbnPause->setEnabled(busy);
  TbnStop->setEnabled(busy);
}

void TFormMain::TbnRecordClick(QObject*) {
  const std::string name = FDefaultDir + "Untitled" + std::to_string(FTrackNo) + ".wav";
  if (!CreateWaveFile(FChannels, FBitsPerSample, FSampleRate, name)) {
    Application->MessageBox("Can't create temporary sound file " + name + ".", "Error", MB_ICONINFORMATION);
    ++FTrackNo;  // the next attempt moves on to the next number
    return;
  }
  FPlayer->FFileName = name;
  WAVEFORMATEX format{};
  FPlayer->SetFormat(&format, FChannels, FBitsPerSample, FSampleRate);
  if (!FPlayer->StartRecord(static_cast<UINT>(FDeviceId), format)) {
    FPlayer->StopRecord();  // releases what StartRecord opened; the engine has said what failed
    return;
  }
  ProgressBarVol->setRange(0, FBitsPerSample == 8 ? 127 : 32767);
  ProgressBarVol->setVisible(true);
  FState = tsRecording;
  StartDisplayTimers();
  LblStatus->setText("Recording");
  SetTransportButtons(true);
}

void TFormMain::TbnPauseClick(QObject*) {
  switch (FState) {
    case tsRecording:
      FPlayer->PauseRecord();
      FState = tsRecordPaused;
      LblStatus->setText("Record Paused");
      TbnPause->SetHint("Resume");
      StopDisplayTimers();
      break;
    case tsPlaying:
      FPlayer->PausePlay();
      FState = tsPlayPaused;
      LblStatus->setText("Play Paused");
      TbnPause->SetHint("Resume");
      StopDisplayTimers();
      break;
    case tsRecordPaused:
      FPlayer->ResumeRecord();
      FState = tsRecording;
      LblStatus->setText("Recording");
      TbnPause->SetHint("Pause");
      StartDisplayTimers();
      break;
    case tsPlayPaused:
      FPlayer->ResumePlay();
      FState = tsPlaying;
      LblStatus->setText("Playing");
      TbnPause->SetHint("Pause");
      StartDisplayTimers();
      break;
    case tsIdle:
      break;
  }
  LblRun->setVisible(false);
}

void TFormMain::TbnStopClick(QObject*) {
  StopDisplayTimers();
  bool finishedRecording = false;
  if (FState == tsRecording || FState == tsRecordPaused) {
    FPlayer->StopRecord();
    const std::string path = FPlayer->FFileName;
    AppendTrackRow(LvwSoundFile, std::to_string(FTrackNo), FormatTime(FPlayer->GetRecordedDuration()), path);
    ++FTrackNo;
    finishedRecording = true;
  } else if (FState == tsPlaying || FState == tsPlayPaused) {
    FPlayer->StopPlay();
  }
  FState = tsIdle;
  ResetDisplay();
  LblSize->setText("");
  if (FConvertToMp3 && finishedRecording) ConvertFinishedRecording();
}

void TFormMain::TbnPlayClick(QObject*) {
  QTreeWidgetItem* row = SelectedRow(*LvwSoundFile);
  if (!row) {
    Application->MessageBox(kSelectNoticeText, "Error", MB_ICONINFORMATION);
    return;
  }
  const std::string path = RowPath(*row);
  if (!QFileInfo::exists(QString::fromStdString(path))) {
    Application->MessageBox("The file \"" + path + "\" doesn't exist!", "Error", MB_ICONINFORMATION);
    return;
  }
  FPlayer->FFileName = path;
  if (!FPlayer->StartPlay()) return;
  ProgressBarVol->setVisible(false);
  FState = tsPlaying;
  StartDisplayTimers();
  LblStatus->setText("Playing");
  LblTrack->setText("Track");
  LblChannels->setVisible(false);
  LblSampleBit->setVisible(false);
  LblSampleRate->setVisible(false);
  SetTransportButtons(true);
}

void TFormMain::OnMciNotify(TMessage&) {
  if (FState != tsPlaying) return;  // a notice after Stop or while paused is stale
  FPlayer->StopPlay();
  FState = tsIdle;
  StopDisplayTimers();
  ResetDisplay();
}

void TFormMain::OnWimData(TMessage& message) {
  FPlayer->OnBufferDone(reinterpret_cast<HWAVEIN>(message.WParam), reinterpret_cast<WAVEHDR*>(message.LParam));
}

// The idle display that Stop and the end of a play return to.
void TFormMain::ResetDisplay() {
  LblTime->setText("00:00:00");
  LblStatus->setText("Ready");
  LblTrack->setText("New Track");
  LblChannels->setVisible(true);
  LblSampleBit->setVisible(true);
  LblSampleRate->setVisible(true);
  SetTransportButtons(false);
  TbnPause->SetHint("Pause");
  LblRun->setVisible(false);
  ProgressBarVol->setVisible(false);
  ProgressBarVol->setValue(0);
}

void TFormMain::TimerMediaTimer(QObject*) {
  if (FState == tsPlaying) {
    const int length = FPlayer->GetPlayLength();
    const int position = FPlayer->GetPlayPosition();
    LblTime->setText(QString::fromStdString(FormatTime(length) + " / " + FormatTime(position)));
  } else if (FState == tsRecording) {
    LblTime->setText(QString::fromStdString(FormatTime(FPlayer->GetRecordPosition())));
    ProgressBarVol->setValue(FPlayer->GetPeak());
    LblSize->setText(QString::fromStdString(FormatKBytes(FPlayer->FBytesRecorded)));
  }
  LblRun->setVisible(LblRun->isHidden());  // blinks: the visible property, not on-screen state
}

void TFormMain::TimerProgressBarTimer(QObject*) {
  if (FState == tsRecording)
    ProgressBarVol->setValue(FPlayer->GetPeak());
  else if (FState == tsPlaying)
    ProgressBarVol->setValue(FPlayer->GetPlayPeak());
}

void TFormMain::FinishRunningMedia() {
  StopDisplayTimers();
  FPlayer->Shutdown();  // a running capture gets its final header, a playback is closed
  FState = tsIdle;
}

void TFormMain::closeEvent(QCloseEvent* event) {
  FinishRunningMedia();
  TForm::closeEvent(event);
}
