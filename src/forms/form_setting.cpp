#include "forms/form_setting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>

#include "core/format_catalogue.h"
#include "engine/mixer_access.h"
#include "forms/dialog_layout.h"
#include "platform/wavein.h"
#include "toolkit/application.h"
#include "toolkit/folder_dialog.h"

TFormSetting* FormSetting = nullptr;

namespace {
// 8 points at 96 dpi, the size the dialog is laid out for.
QFont DialogFont() {
  QFont font = QApplication::font();
  font.setPixelSize(11);
  return font;
}

QComboBox* PlaceDropDownList(QWidget* parent, const QRect& place) {
  auto* combo = new QComboBox(parent);
  combo->setGeometry(place);
  combo->setFont(DialogFont());
  return combo;
}

// The open list as wide as its longest item, within the screen, so that every name is read whole;
// the closed box, which has room for less, names its item whole in its tool tip.
void ShowWhole(QComboBox* combo) {
  int widest = combo->width();
  for (int i = 0; i < combo->count(); ++i)
    widest = std::max(widest, combo->view()->fontMetrics().horizontalAdvance(combo->itemText(i)) + 32);
  if (const QScreen* screen = combo->screen()) widest = std::min(widest, screen->availableGeometry().width());
  combo->view()->setMinimumWidth(widest);
  combo->setToolTip(combo->currentText());
}

TLabeledEdit* PlaceReadOnlyEdit(QWidget* parent, const QRect& place) {
  auto* edit = new TLabeledEdit(parent);
  edit->setFont(DialogFont());
  edit->setReadOnly(true);
  edit->Place(place);
  return edit;
}
}  // namespace

TFormSetting::TFormSetting() {
  BuildLayout();
  ConnectHandlers();
}

void TFormSetting::BuildLayout() {
  setFont(DialogFont());
  setFixedSize(326, 270);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

  LblDevice = PlaceLabel(this, {8, 16, 105, 13});
  CmbDevice = PlaceDropDownList(this, {124, 12, 195, 21});
  LblMix = PlaceLabel(this, {8, 48, 105, 13});
  CmbMixer = PlaceDropDownList(this, {123, 44, 195, 21});
  LblVolume = PlaceLabel(this, {8, 80, 105, 13});
  TbrVolume = new QSlider(Qt::Horizontal, this);
  TbrVolume->setGeometry(116, 76, 209, 21);
  TbrVolume->setTickPosition(QSlider::TicksBelow);
  TbrVolume->setTickInterval(1);
  TbrVolume->setEnabled(false);  // until a volume has been read
  LblFormat = PlaceLabel(this, {8, 110, 0, 13});  // as wide as its text
  CmbFormat = PlaceDropDownList(this, {8, 126, 195, 21});
  LblByteRate = PlaceReadOnlyEdit(this, {220, 126, 95, 21});
  ChkConvertMP3 = new QCheckBox(this);
  ChkConvertMP3->setGeometry(8, 164, 270, 17);
  LblDefaultDir = PlaceReadOnlyEdit(this, {8, 204, 237, 21});
  BtnDefaultDir = new QPushButton(this);
  BtnDefaultDir->setGeometry(252, 202, 67, 23);
  BtnDefaultDir->setAutoDefault(false);
  BtnOk = new TBitBtn(this, bkOK);
  BtnOk->setGeometry(76, 238, 75, 25);
  BtnCancel = new TBitBtn(this, bkCancel);
  BtnCancel->setGeometry(184, 238, 75, 25);
  BtnCancel->setAutoDefault(false);
}

void TFormSetting::ConnectHandlers() {
  // A combo box's change is the user's pick; the track bar's is every change of its position.
  connect(CmbDevice, &QComboBox::activated, this, [this] { CmbDeviceChange(CmbDevice); });
  connect(CmbMixer, &QComboBox::activated, this, [this] { CmbMixerChange(CmbMixer); });
  for (QComboBox* combo : {CmbDevice, CmbMixer})
    connect(combo, &QComboBox::currentIndexChanged, this, [combo] { combo->setToolTip(combo->currentText()); });
  connect(CmbFormat, &QComboBox::activated, this, [this] { CmbFormatChange(CmbFormat); });
  connect(TbrVolume, &QSlider::valueChanged, this, [this] { TbrVolumeChange(TbrVolume); });
  connect(BtnDefaultDir, &QPushButton::clicked, this, [this] { BtnDefaultDirClick(BtnDefaultDir); });
}

void TFormSetting::FormCreate(QObject*) {
  setWindowTitle("Settings...");
  LblFormat->setText("Recording formats supported:");
  LblFormat->adjustSize();
  LblByteRate->EditLabel->setText("Byte Rate:");
  LblDevice->setText("Mixer Device:");
  LblMix->setText("Recording Input:");
  LblVolume->setText("Recording Volume:");
  ChkConvertMP3->setText("Convert recording to mp3 on completion");
  LblDefaultDir->EditLabel->setText("Default directory for recording");
  BtnDefaultDir->setText("Browse");
}

void TFormSetting::showEvent(QShowEvent* event) {
  // Centred over the main window.
  if (QWidget* main = Application->MainForm(); main && main != this)
    move(main->geometry().center() - rect().center());
  TModalForm::showEvent(event);
}

void TFormSetting::ShowDevices(int32_t device) {
  FDevice = device;
  ShowDevices();
}

void TFormSetting::ShowDevices() {
  if (FDevice == -1) return;
  struct Listed {
    WAVEINDEVINFO info;
    int id;
  };
  std::vector<Listed> listed;
  for (const MixerDevice& device : GetMixerDevices()) {
    Listed entry{{device.name, static_cast<UINT>(device.id)}, device.id};
    waveInGetDevInfo(static_cast<UINT>(device.id), &entry.info);  // else the mixer's name, at its id
    listed.push_back(entry);
  }
  // By kind, as the desktop orders them, whatever order they came in.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const Listed& a, const Listed& b) { return a.info.place < b.info.place; });
  CmbDevice->clear();
  for (const Listed& entry : listed) CmbDevice->addItem(QString::fromStdString(entry.info.name), entry.id);
  // A device that is gone cannot be chosen: the default input stands in until the user picks.
  if (CmbDevice->findData(FDevice) < 0 && CmbDevice->findData(0) >= 0) FDevice = 0;
  CmbDevice->setCurrentIndex(CmbDevice->findData(FDevice));
  ShowWhole(CmbDevice);
}

bool TFormSetting::DeviceListed() const { return CmbDevice->findData(FDevice) >= 0; }

bool TFormSetting::ShowInputs() {
  CmbMixer->clear();
  std::vector<std::string> names;
  const bool read = GetMixerSourceNames(FDevice, names);
  for (const std::string& name : names) CmbMixer->addItem(QString::fromStdString(name));
  ShowWhole(CmbMixer);
  return read;
}

void TFormSetting::ShowSelectedInput() {
  GetMixerSource(FDevice, FSource);
  CmbMixer->setCurrentIndex(FSource < CmbMixer->count() ? FSource : -1);
}

void TFormSetting::ShowSourceVolume() {
  int minimum = 0, maximum = 0, value = 0;
  if (!GetSourceVolume(FDevice, FSource, minimum, maximum, value)) {
    // Without the fader's value there is nothing true to show, nor to write back.
    TbrVolume->setEnabled(false);
    return;
  }
  // Range and position change quietly, so that no value in between reaches the fader; a moved
  // position then writes the value just read, once.
  const int before = TbrVolume->value();
  {
    const QSignalBlocker quiet(TbrVolume);
    TbrVolume->setMinimum(minimum);
    TbrVolume->setMaximum(maximum);
    TbrVolume->setValue(value);
    // Whatever the fader's units: a key a hundredth of the way, a page or a click in the groove a
    // tenth, a tick at every tenth.
    const int range = maximum - minimum;
    TbrVolume->setSingleStep(std::max(1, range / 100));
    TbrVolume->setPageStep(std::max(1, range / 10));
    TbrVolume->setTickInterval(std::max(1, range / 10));
  }
  TbrVolume->setEnabled(true);
  if (TbrVolume->value() != before) TbrVolumeChange(TbrVolume);
}

void TFormSetting::ShowFormats(uint32_t current) {
  CmbFormat->clear();
  WAVEINCAPSA caps{};
  // Capabilities that cannot be read offer no format: an empty list.
  if (waveInGetDevCapsA(static_cast<UINT>(FDevice), &caps, sizeof caps) != MMSYSERR_NOERROR) return;
  int selected = -1;
  for (int i = 0; i < kFormatCount; ++i) {
    const uint32_t flag = FormatAt(i).flag;
    if (!(caps.dwFormats & flag)) continue;
    CmbFormat->addItem(QString::fromStdString(FormatFlagName(flag)), flag);
    if (flag == current) {
      selected = CmbFormat->count() - 1;
      FFormat = flag;
    }
  }
  CmbFormat->setCurrentIndex(selected);
}

void TFormSetting::ShowByteRate(int channels, int bitsPerSample, int sampleRate) {
  LblByteRate->setText(QString::fromStdString(FormatByteRate(channels, bitsPerSample, sampleRate)));
}

void TFormSetting::ShowByteRate(uint32_t flag) {
  int channels, bitsPerSample, sampleRate;
  DecodeFormatFlag(flag, channels, bitsPerSample, sampleRate);
  ShowByteRate(channels, bitsPerSample, sampleRate);
}

void TFormSetting::CmbDeviceChange(QObject*) {
  if (FDevice == -1) return;
  FDevice = CmbDevice->currentData().toInt();
  ShowDevice();
}

void TFormSetting::DevicesChanged() {
  if (FDevice == -1) return;
  const int32_t before = FDevice;
  ShowDevices();
  if (FDevice != before) ShowDevice();
}

void TFormSetting::ShowDevice() {
  if (!ShowInputs()) {
    // The formats and byte rate stay the previous device's; its volume is not this one's.
    TbrVolume->setEnabled(false);
    return;
  }
  ShowSelectedInput();
  ShowSourceVolume();
  ShowFormats(FFormat);
  ShowByteRate(FFormat);
}

void TFormSetting::CmbMixerChange(QObject*) {
  if (FDevice == -1) return;
  FSource = CmbMixer->currentIndex();
  ShowSourceVolume();
}

void TFormSetting::TbrVolumeChange(QObject*) {
  if (FDevice == -1) return;
  SetSourceVolume(FDevice, FSource, TbrVolume->value());
}

void TFormSetting::CmbFormatChange(QObject*) {
  if (FDevice == -1) return;
  FFormat = CmbFormat->currentData().toUInt();
  ShowByteRate(FFormat);
}

void TFormSetting::ShowFolder(const std::string& folder) {
  FFolder = folder;
  LblDefaultDir->setText(QFile::decodeName(folder.c_str()));
}

void TFormSetting::BtnDefaultDirClick(QObject*) {
  TFolderDialog dialog(this);
  dialog.Folder = FFolder;
  if (dialog.Execute()) ShowFolder(dialog.Folder);
}
