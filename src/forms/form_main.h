#pragma once
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/transport_state.h"
#include "engine/my_media_player.h"
#include "toolkit/form.h"
#include "toolkit/image_list.h"
#include "toolkit/tool_bar.h"

// The recorder's borderless main window: transport, the list of this run's recordings, the
// status panel and the chrome. It owns the engine, shows what the engine reports, and holds every
// setting of the program.
class TFormMain : public TForm, private EngineReport {
 public:
  // The files of a take hold largestTakeData bytes of sound at most (see TMyMediaPlayer).
  explicit TFormMain(DWORD largestTakeData = kMaxWaveDataSize);
  ~TFormMain() override;

  void DoCreate() override { FormCreate(this); }

  // Components
  QLabel* ImageTitle;
  TToolBar* TbrMainControl;
  TToolButton* TbnRecord;
  TToolButton* TbnPause;
  TToolButton* TbnStop;
  TToolButton* TbnPlay;
  QWidget* TbnSep1;
  TToolButton* TbnSetting;
  TToolButton* TbnMP3Option;
  QWidget* TbnSep2;
  TToolButton* TbnWaveToMp3;
  QTreeWidget* LvwSoundFile;
  TToolBar* TbrFileControl;
  TToolButton* TbnSave;
  TToolButton* TbnRemove;
  TToolButton* TbnConvert;
  QFrame* PnlInfo;
  QLabel* LblStatus;
  QLabel* LblChannels;
  QLabel* LblSampleBit;
  QLabel* LblSampleRate;
  QLabel* LblTrack;
  QLabel* LblTime;
  QLabel* LblRun;
  QLabel* LblSize;
  QProgressBar* ProgressBarVol;
  QTimer* TimerMedia;
  QTimer* TimerProgressBar;
  QTimer* TimerNotice;  // how long a notice stands in the status line
  QLabel* LblWeb;
  QLabel* LblMail;
  TToolBar* TbrExit;
  TToolButton* TbnMinimize;
  TToolButton* TbnExit;
  TToolBar* TbrHelp;
  TToolButton* TbnAbout;
  TToolButton* TbnHelp;
  std::shared_ptr<TImageList> ImlButton;
  std::shared_ptr<TImageList> ImlHotButton;
  std::shared_ptr<TImageList> ImlDisButton;
  std::shared_ptr<TImageList> ImlFile;
  std::shared_ptr<TImageList> ImlHotFile;

  // Event handlers
  void TbnRecordClick(QObject* sender);
  void TbnStopClick(QObject* sender);
  void FormCreate(QObject* sender);
  void TbnPauseClick(QObject* sender);
  void TbnPlayClick(QObject* sender);
  void TimerMediaTimer(QObject* sender);
  void TbnExitClick(QObject* sender);
  void TbnSettingClick(QObject* sender);
  void ImageTitleMouseMove(QObject* sender, Qt::MouseButtons shift, int x, int y);
  void LblWebMouseEnter(QObject* sender);
  void LblWebMouseLeave(QObject* sender);
  void LblMailMouseEnter(QObject* sender);
  void LblMailMouseLeave(QObject* sender);
  void TbnMinimizeClick(QObject* sender);
  void TbnSaveClick(QObject* sender);
  void TbnRemoveClick(QObject* sender);
  void TbnConvertClick(QObject* sender);
  void TbnMP3OptionClick(QObject* sender);
  void TimerProgressBarTimer(QObject* sender);
  void TbnWaveToMp3Click(QObject* sender);
  void LblWebClick(QObject* sender);
  void LblMailClick(QObject* sender);
  void TbnAboutClick(QObject* sender);
  void TbnHelpClick(QObject* sender);
  // The last step of Stop: converts the recording it has just listed (each file of a take that
  // went on past one file's size), when convert-on-completion is on.
  void ConvertFinishedRecording();

  // Window messages reached through Dispatch
  void OnWimData(TMessage& message);
  void OnMciNotify(TMessage& message);
  void OnDeviceChange(TMessage& message);

  // The transport's state; SetState writes it.
  TransportState State() const { return FState; }
  const TMyMediaPlayer* Player() const { return FPlayer; }

  // What a new recording goes by: the device (-1: none) and its format, the folder (ending in
  // '/'), the number in its name, and whether it is converted to MP3 once stopped.
  int32_t DeviceId() const { return FDeviceId; }
  uint32_t FormatFlag() const { return FFormatFlag; }
  int32_t Channels() const { return FChannels; }
  int32_t BitsPerSample() const { return FBitsPerSample; }
  int32_t SampleRate() const { return FSampleRate; }
  const std::string& DefaultDir() const { return FDefaultDir; }
  int32_t TrackNo() const { return FTrackNo; }
  bool ConvertToMp3() const { return FConvertToMp3; }
  // The Settings dialog's choices, each applied as its OK applies it.
  void SetRecordingDevice(int32_t deviceId, uint32_t formatFlag);
  void SetDefaultDir(const std::string& folder) { FDefaultDir = folder; }
  void SetConvertToMp3(bool convert) { FConvertToMp3 = convert; }

  // The MP3 Option dialog's choice, and the encoder options it gives.
  int32_t Mp3BitRate() const { return FMp3BitRate; }
  int32_t Mp3Mode() const { return FMp3Mode; }
  int32_t Mp3Optimization() const { return FMp3Optimization; }
  const std::string& LameOptions() const { return FLameOptions; }
  void SetMp3Options(int32_t bitRate, int32_t mode, int32_t optimization);

 protected:
  void Dispatch(TMessage& message) override;
  void ExposedChanged() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The engine's failures, each in a box of its own, shown from the event loop once the engine's
  // call has returned, so that no box runs the event loop in the middle of the engine's work.
  void Report(const std::string& text, const std::string& caption) override;
  void ShowReports();
  // Runs step now, or after the reports still to be shown, so that the user reads why first.
  void AfterReports(std::function<void()> step);
  struct EngineMessage {
    std::string text, caption;
  };
  std::deque<EngineMessage> FReports;
  std::vector<std::function<void()>> FAfterReports;
  bool FReportsPosted = false;

  int32_t FTrackNo = 0;
  TMyMediaPlayer* FPlayer = nullptr;
  uint32_t FFormatFlag = 0;
  int32_t FChannels = 0;
  int32_t FBitsPerSample = 0;
  int32_t FSampleRate = 0;
  bool FConvertToMp3 = false;
  std::string FDefaultDir;
  int32_t FDeviceId = 0;
  int32_t FMp3BitRate = 0;
  int32_t FMp3Mode = 0;
  int32_t FMp3Optimization = 0;
  std::string FLameOptions;

  void BuildLayout();
  void ConnectHandlers();
  void SetHints();
  void ChooseSoundDevice();
  // The best format device FDeviceId offers, into the format fields and labels.
  void ChooseFormat();

  // Look and chrome
  void PaintSkin();
  void WireChrome();
  QPoint FDragStart;  // where the left button went down on the title strip

  // True, after saying so, when path is the file being recorded or played now (through whatever
  // path or link): a copy or an encoder writing there would destroy it.
  bool RefusedAsLiveFile(const std::string& path);

  // The list's selected row; when there is none, the notice that asks for one, and null.
  QTreeWidgetItem* SelectedRowOrNotice();

  // The three labels of the recording format, from FChannels, FBitsPerSample, FSampleRate.
  void ShowFormatLabels();

  // The input in use, named in the tool tips of the meter and of the status line (where no notice
  // stands): which device, which of its inputs, in which format; FDeviceName kept for when it goes.
  void ShowInputInUse();
  std::string FDeviceName;  // the whole name of FDeviceId, as last seen there
  QString FInputInUse;
  // FDeviceId is gone (unplugged, or its server away).
  bool DeviceGone();
  // True, after naming the input that is gone and where another is chosen, when FDeviceId is gone.
  bool RefusedAsGoneInput();

  // Transport
  // The file a Record click makes: "Untitled", FTrackNo, ".wav" in FDefaultDir.
  std::string NewRecordingName() const;
  // Makes the first free name from FTrackNo on, exclusively, so that a recording never replaces a
  // file, not even one another program makes at the same moment. False when a file cannot be
  // made for any other reason; name and FTrackNo then tell which.
  bool CreateRecordingFile(std::string& name);
  // The only writer of FState: sets it and everything the window shows for it.
  void SetState(TransportState state);
  TransportState FState = tsIdle;
  // Something its user should know once, shown in the status line for a while (shortened to fit,
  // the whole of detail in its tooltip), until the state changes or TimerNotice runs out.
  void ShowNotice(const std::string& text, const std::string& detail);
  void ShowStateStatus();
  // Without a sound card nothing can be recorded or played, in any state.
  bool HasSoundDevice() const { return FDeviceId >= 0; }
  // The display timers run as the state's row says; the meter's only while somebody can see the
  // window.
  void RunDisplayTimers();
  void StopDisplayTimers();
  // Time, size and level as they are now, as the media timer shows them.
  void ShowMediaValues();
  // The files of the running or last take, as they are listed.
  struct TakeFile {
    std::string path, caption, duration;
  };
  std::vector<TakeFile> FTakeFiles;
  void ListFinishedRecording(int32_t number);
  // A take that can store no more sound (the device gone, the disk refusing it) ends as Stop ends
  // it, once the engine's messages, which say why, have been read.
  void EndHaltedTake();
  // The engine's file is full: lists it and makes the next for the take to go on in, said in the
  // status line; "" when none can be made.
  std::string MakeNextTakeFile();
  // Closes the playback that has come to its end and returns the window to Ready.
  void EndPlayback();
  bool FPlayEndedWhilePaused = false;
  // Ends a running capture with its final header, or a running playback, before the window goes.
  void FinishRunningMedia();
};

extern TFormMain* FormMain;
