/*
 * Builds the main window, wires its buttons and timers, and picks the sound device, its recording
 * format and the default MP3 options. The constructor lays out and connects the widgets, creates
 * the player on the window's handle, and has the player ask MakeNextTakeFile for each next file of
 * a take; FormCreate, reached through DoCreate, then sets the list's columns, hints, links,
 * device, folder and idle state. Engine failures arrive through Report, wait in FReports, and are
 * shown by one posted ShowReports call, which afterwards runs the steps AfterReports held back and
 * ends a halted take. Dispatch routes the window's messages to the MCI, wave-in and device-change
 * handlers.
 */
#include "forms/form_main.h"

#include <QHeaderView>
#include <utility>

#include "core/format_catalogue.h"
#include "core/lame_options.h"
#include "core/paths.h"
#include "forms/dialog_layout.h"
#include "forms/form_setting.h"
#include "forms/product_links.h"
#include "forms/recording_folder.h"
#include "forms/track_list_row.h"
#include "platform/device_change.h"
#include "platform/mixer.h"
#include "platform/wavein.h"
#include "toolkit/application.h"

TFormMain* FormMain = nullptr;

TFormMain::TFormMain(DWORD largestTakeData) {
  BuildLayout();
  ConnectHandlers();
  FDefaultDir.clear();
  FLameOptions.clear();
  FTrackNo = 0;
  // The player gets the window's handle, whose messages reach Dispatch, and this form for its
  // reports; largestTakeData caps the sound bytes one file of a take may hold.
  FPlayer = new TMyMediaPlayer(Handle(), *this, largestTakeData);
  RegisterDeviceNotification(Handle());
  // An empty name from MakeNextTakeFile tells the player that no further file could be made.
  FPlayer->NextTakeFile = [this] { return MakeNextTakeFile(); };
}

TFormMain::~TFormMain() {
  UnregisterDeviceNotification(Handle());
  // Runs before the player is deleted, so a running capture still gets its final header written.
  FinishRunningMedia();
  delete FPlayer;
}

void TFormMain::BuildLayout() {
  // Frameless, so the title strip and the minimise and exit buttons stand in for the system frame
  // (see WireChrome).
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setWindowTitle(QString::fromStdString(Application->Title));
  setFixedSize(520, 330);

  ImageTitle = PlaceLabel(this, {0, 0, 520, 40});

  TbrMainControl = new TToolBar(this, {52, 52}, TToolBar::Flow::Row, 0);
  TbrMainControl->setGeometry(12, 52, 401, 55);
  TbnRecord = TbrMainControl->AddButton(0);
  TbnPause = TbrMainControl->AddButton(1);
  TbnStop = TbrMainControl->AddButton(2);
  TbnPlay = TbrMainControl->AddButton(3);
  TbnSep1 = TbrMainControl->AddSeparator(11);
  TbnSetting = TbrMainControl->AddButton(4);
  TbnMP3Option = TbrMainControl->AddButton(5);
  TbnSep2 = TbrMainControl->AddSeparator(11);
  TbnWaveToMp3 = TbrMainControl->AddButton(6);

  LvwSoundFile = new QTreeWidget(this);
  LvwSoundFile->setGeometry(10, 110, 403, 109);
  LvwSoundFile->setHeaderHidden(true);
  LvwSoundFile->setRootIsDecorated(false);
  LvwSoundFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LvwSoundFile->setSelectionMode(QAbstractItemView::SingleSelection);
  LvwSoundFile->header()->setMinimumSectionSize(1);
  LvwSoundFile->header()->setStretchLastSection(false);
  // No columns yet; FormCreate gives the list its four.
  LvwSoundFile->setColumnCount(0);

  TbrFileControl = new TToolBar(this, {80, 30}, TToolBar::Flow::Column, 2);
  TbrFileControl->setGeometry(424, 114, 88, 98);
  TbnSave = TbrFileControl->AddButton(0);
  TbnRemove = TbrFileControl->AddButton(1);
  TbnConvert = TbrFileControl->AddButton(2);

  PnlInfo = new QFrame(this);
  PnlInfo->setGeometry(10, 224, 403, 55);
  PnlInfo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  LblTrack = PlaceLabel(PnlInfo, {8, 12, 63, 15});
  LblTime = PlaceLabel(PnlInfo, {8, 32, 99, 19});
  LblChannels = PlaceLabel(PnlInfo, {130, 12, 67, 19});
  LblSampleBit = PlaceLabel(PnlInfo, {130, 32, 67, 19});
  LblSampleRate = PlaceLabel(PnlInfo, {196, 32, 87, 19});
  LblStatus = PlaceLabel(PnlInfo, {254, 10, 105, 19});
  LblStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LblSize = PlaceLabel(PnlInfo, {293, 32, 95, 19});
  LblRun = PlaceLabel(PnlInfo, {360, 6, 20, 16});
  LblRun->setText(". . .");
  LblRun->adjustSize();
  ProgressBarVol = new QProgressBar(PnlInfo);
  ProgressBarVol->setGeometry(390, 6, 7, 43);
  ProgressBarVol->setOrientation(Qt::Vertical);
  ProgressBarVol->setTextVisible(false);
  ProgressBarVol->setRange(0, 100);
  ProgressBarVol->setValue(0);

  TbrExit = new TToolBar(this, {52, 52}, TToolBar::Flow::Column, 2);
  TbrExit->setGeometry(448, 216, 60, 112);
  TbnMinimize = TbrExit->AddButton(7);
  TbnExit = TbrExit->AddButton(8);

  TbrHelp = new TToolBar(this, {80, 30}, TToolBar::Flow::Row, 1);
  TbrHelp->setGeometry(253, 290, 164, 34);
  TbnAbout = TbrHelp->AddButton(4);
  TbnHelp = TbrHelp->AddButton(6);

  LblMail = PlaceLabel(this, {10, 300, 41, 16});
  LblWeb = PlaceLabel(this, {102, 300, 43, 16});
  for (QLabel* link : {LblMail, LblWeb}) link->setCursor(Qt::PointingHandCursor);

  // The media timer ticks once a second and the progress timer every 100 ms; a notice stays ten
  // seconds in the status line before ShowStateStatus replaces it.
  TimerMedia = new QTimer(this);
  TimerMedia->setInterval(1000);
  TimerProgressBar = new QTimer(this);
  TimerProgressBar->setInterval(100);
  TimerNotice = new QTimer(this);
  TimerNotice->setInterval(10000);
  TimerNotice->setSingleShot(true);

  PaintSkin();
}

void TFormMain::ConnectHandlers() {
  // Each button calls its handler with itself as sender, as the handlers' QObject* signature
  // expects.
  const auto click = [this](TToolButton* button, void (TFormMain::*handler)(QObject*)) {
    connect(button, &QToolButton::clicked, this, [this, button, handler] { (this->*handler)(button); });
  };
  click(TbnRecord, &TFormMain::TbnRecordClick);
  click(TbnPause, &TFormMain::TbnPauseClick);
  click(TbnStop, &TFormMain::TbnStopClick);
  click(TbnPlay, &TFormMain::TbnPlayClick);
  click(TbnSetting, &TFormMain::TbnSettingClick);
  click(TbnMP3Option, &TFormMain::TbnMP3OptionClick);
  click(TbnWaveToMp3, &TFormMain::TbnWaveToMp3Click);
  click(TbnSave, &TFormMain::TbnSaveClick);
  click(TbnRemove, &TFormMain::TbnRemoveClick);
  click(TbnConvert, &TFormMain::TbnConvertClick);
  click(TbnMinimize, &TFormMain::TbnMinimizeClick);
  click(TbnExit, &TFormMain::TbnExitClick);
  click(TbnAbout, &TFormMain::TbnAboutClick);
  click(TbnHelp, &TFormMain::TbnHelpClick);
  // Media ticks are dropped while Exposed() is false.
  connect(TimerMedia, &QTimer::timeout, this, [this] {
    if (Exposed()) TimerMediaTimer(TimerMedia);
  });
  connect(TimerProgressBar, &QTimer::timeout, this, [this] { TimerProgressBarTimer(TimerProgressBar); });
  connect(TimerNotice, &QTimer::timeout, this, [this] { ShowStateStatus(); });
  WireChrome();
}

void TFormMain::FormCreate(QObject*) {
  // The list's columns hold a row's number, duration, file name and folder.
  LvwSoundFile->setSelectionBehavior(QAbstractItemView::SelectRows);
  LvwSoundFile->setColumnCount(4);
  // Pixel widths for number, duration, file name and folder: 20 + 60 + 100 + 190 = 370, inside the
  // list's 403.
  const int widths[] = {20, 60, 100, 190};
  for (int column = 0; column < 4; ++column) LvwSoundFile->setColumnWidth(column, widths[column]);
  SetHints();
  LblWeb->setText("Home Page");
  LblMail->setText("Supprot Mail");
  LblWeb->setToolTip(kHomePageUrl);
  LblMail->setToolTip(kSupportMailAddress);
  for (QLabel* link : {LblWeb, LblMail}) link->adjustSize();  // links are as wide as their texts
  // Start-up MP3 choice: bit rate 128, mode 1, optimization 2, turned into encoder option text by
  // BuildLameOptions.
  SetMp3Options(128, 1, 2);
  ChooseSoundDevice();
  FConvertToMp3 = false;
  // Beside the program, as long as its user may write there.
  const std::string programFolder = ExtractFilePath(Application->ExeName());
  FDefaultDir = DefaultRecordingFolder(programFolder);
  // The state is set before the notice, because a state change clears a notice that is showing.
  SetState(tsIdle);
  // Whoever looks for the takes beside the program learns where they go.
  if (FDefaultDir != programFolder)
    ShowNotice("Takes go to " + ExtractFileName(FDefaultDir.substr(0, FDefaultDir.size() - 1)),
               "Orvellis cannot write in its own folder " + programFolder + ", so new recordings go to " +
                   FDefaultDir + ".");
}

void TFormMain::SetHints() {
  TbnRecord->SetHint("Record");
  TbnPause->SetHint("Pause");
  TbnStop->SetHint("Stop");
  TbnPlay->SetHint("Play");
  TbnSetting->SetHint("Settings");
  TbnMP3Option->SetHint("MP3 Option");
  TbnWaveToMp3->SetHint("Wav to Mp3");
  TbnSave->SetHint("Save sound file as ...");
  TbnRemove->SetHint("Remove selected file");
  TbnConvert->SetHint("Convert to MP3");
  TbnMinimize->SetHint("Minimize");
  TbnExit->SetHint("Exit");
  TbnAbout->SetHint("About Orvellis");
  TbnHelp->SetHint("Help");
}

// Device 0 when there is a sound card (a mixer device is taken as its presence), recording in
// the best format it offers; else a notice, and no device for the life of the program.
void TFormMain::ChooseSoundDevice() {
  if (mixerGetNumDevs() >= 1) {
    FDeviceId = 0;
  } else {
    Application->MessageBox(
        "There is no sound card device on your computer, or the sound card device driver isn't installed properly!",
        "Orvellis", MB_OK);
    FDeviceId = -1;
  }
  // Without a device the format fields go to zero and the labels are emptied, so no format is
  // shown that cannot be recorded.
  if (!HasSoundDevice()) {
    FChannels = FBitsPerSample = FSampleRate = 0;
    LblChannels->setText("");
    LblSampleBit->setText("");
    LblSampleRate->setText("");
    return;
  }
  ChooseFormat();
}

void TFormMain::ChooseFormat() {
  WAVEINCAPSA caps{};
  // A device whose capabilities cannot be read offers no format of its own: the default applies.
  if (waveInGetDevCapsA(static_cast<UINT>(FDeviceId), &caps, sizeof caps) != MMSYSERR_NOERROR) caps.dwFormats = 0;
  SetRecordingDevice(FDeviceId, BestFormatFlag(caps.dwFormats));
}

// Serves both start-up and the Settings dialog: the flag is decoded into channels, bits and rate
// before the labels and the input tool tips are refreshed from them.
void TFormMain::SetRecordingDevice(int32_t deviceId, uint32_t formatFlag) {
  FDeviceId = deviceId;
  FFormatFlag = formatFlag;
  DecodeFormatFlag(FFormatFlag, FChannels, FBitsPerSample, FSampleRate);
  ShowFormatLabels();
  ShowInputInUse();
}

void TFormMain::SetMp3Options(int32_t bitRate, int32_t mode, int32_t optimization) {
  FMp3BitRate = bitRate;
  FMp3Mode = mode;
  FMp3Optimization = optimization;
  FLameOptions = BuildLameOptions(bitRate, mode, optimization);
}

void TFormMain::Report(const std::string& text, const std::string& caption) {
  // Reports pile up in FReports; only the first since the last ShowReports posts a call, so a
  // burst of failures becomes one queued pass through the boxes.
  FReports.push_back({text, caption});
  if (FReportsPosted) return;
  FReportsPosted = true;
  QMetaObject::invokeMethod(this, [this] { ShowReports(); }, Qt::QueuedConnection);
}

void TFormMain::ShowReports() {
  // A report that comes while a box is open is shown after it, by this same call.
  while (!FReports.empty()) {
    // Popped before its box opens: a Report arriving while the box runs the event loop only
    // appends, posts nothing because the flag is still set, and is shown by this loop.
    const EngineMessage message = FReports.front();
    FReports.pop_front();
    Application->MessageBox(message.text, message.caption, MB_OK);
  }
  // Cleared before the held steps run, so a step that calls AfterReports runs at once;
  // std::exchange leaves an empty list for steps held back by a report raised during them, which
  // the next posted call runs.
  FReportsPosted = false;
  for (const std::function<void()>& step : std::exchange(FAfterReports, {})) step();
  EndHaltedTake();
}

void TFormMain::AfterReports(std::function<void()> step) {
  // While reports are waiting to be shown, the step waits for ShowReports; otherwise it runs now.
  if (FReportsPosted)
    FAfterReports.push_back(std::move(step));
  else
    step();
}

QTreeWidgetItem* TFormMain::SelectedRowOrNotice() {
  QTreeWidgetItem* row = SelectedRow(*LvwSoundFile);
  if (!row) Application->MessageBox("You should select a sound file in the list first.", "Error", MB_ICONINFORMATION);
  return row;
}

void TFormMain::ShowFormatLabels() {
  LblChannels->setText(QString::fromStdString(ChannelsText(FChannels)));
  LblSampleBit->setText(QString::fromStdString(SampleBitText(FBitsPerSample)));
  LblSampleRate->setText(QString::fromStdString(SampleRateText(FSampleRate)));
}

// The engine's messages sent to the window's handle land here; every other message goes to TForm.
void TFormMain::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case MM_MCINOTIFY: OnMciNotify(message); break;
    case MM_WIM_DATA: OnWimData(message); break;
    case WM_DEVICECHANGE: OnDeviceChange(message); break;
    default: TForm::Dispatch(message); break;
  }
}

// Devices came or went. A program that started without any takes the first that appears as its
// device, as the start-up would have; an open settings dialog shows the devices there now.
void TFormMain::OnDeviceChange(TMessage&) {
  // Only a program with no device takes one; a device already in use is never swapped for one that
  // has just appeared.
  if (!HasSoundDevice() && mixerGetNumDevs() >= 1) {
    FDeviceId = 0;
    ChooseFormat();
    SetState(FState);  // Record and Play become usable
  }
  ShowInputInUse();
  // The dialog is refreshed only while it is visible.
  if (FormSetting && FormSetting->isVisible()) FormSetting->DevicesChanged();
}
