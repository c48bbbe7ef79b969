// The settings dialog on virtual sound cards, opened from the main window's Settings button and
// driven as a person does: items picked, the track bar moved, OK, Cancel, Esc.
#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QStyleOptionSlider>
#include <QtTest>
#include <functional>
#include <map>

#include "core/format_catalogue.h"
#include "platform/device_change.h"
#include "virtual_card/virtual_sound_card.h"
#include "support/modal_driver.h"
#include "support/settings_forms.h"

using Input = VirtualMixer::Input;
using Values = std::vector<LONG>;

namespace {
constexpr DWORD kAllFormats = 0xFFFFF;

// What the open dialog shows.
struct Shown {
  QStringList devices, inputs, formats;
  int device = -2, input = -2, format = -2;
  QList<uint> formatFlags;
  bool volumeEnabled = false;
  int volumeMinimum = 0, volumeMaximum = 0, volume = 0;
  QString byteRate, folder;
  bool convert = false;
};

Shown Look(const TFormSetting& dialog) {
  Shown shown;
  shown.devices = Items(dialog.CmbDevice);
  shown.inputs = Items(dialog.CmbMixer);
  shown.formats = Items(dialog.CmbFormat);
  shown.device = dialog.CmbDevice->currentIndex();
  shown.input = dialog.CmbMixer->currentIndex();
  shown.format = dialog.CmbFormat->currentIndex();
  for (int i = 0; i < dialog.CmbFormat->count(); ++i) shown.formatFlags << dialog.CmbFormat->itemData(i).toUInt();
  shown.volumeEnabled = dialog.TbrVolume->isEnabled();
  shown.volumeMinimum = dialog.TbrVolume->minimum();
  shown.volumeMaximum = dialog.TbrVolume->maximum();
  shown.volume = dialog.TbrVolume->value();
  shown.byteRate = dialog.LblByteRate->text();
  shown.folder = dialog.LblDefaultDir->text();
  shown.convert = dialog.ChkConvertMP3->isChecked();
  return shown;
}

// Steps a person takes in the open dialog; Look records what it showed before each step.
using Step = std::function<void(TFormSetting&)>;

Step Pick(QComboBox* TFormSetting::*combo, int index) {
  return [combo, index](TFormSetting& dialog) { PickItem(dialog.*combo, index); };
}
Step Press(Qt::Key key) {
  return [key](TFormSetting& dialog) { QTest::keyClick(dialog.TbrVolume, key); };
}
Step Click(TBitBtn* TFormSetting::*button) {
  return [button](TFormSetting& dialog) { QTest::mouseClick(dialog.*button, Qt::LeftButton); };
}
const Step kOk = Click(&TFormSetting::BtnOk);
const Step kCancel = Click(&TFormSetting::BtnCancel);
const Step kEscape = [](TFormSetting& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); };
const Step kEnter = [](TFormSetting& dialog) { QTest::keyClick(&dialog, Qt::Key_Return); };

// Clicks the main window's Settings button; if the dialog appears, takes the steps and returns
// what it showed before each one. A driver of its own answers the dialog: a driver answers each
// dialog object once, and the settings dialog is the same object at every opening.
std::vector<Shown> OpenSettings(const std::vector<Step>& steps) {
  ModalDriver driver;
  std::vector<Shown> seen;
  driver.OnNextDialog([&](QWidget* widget) {
    auto* dialog = dynamic_cast<TFormSetting*>(widget);
    QVERIFY2(dialog, "expected the settings dialog");
    for (const Step& step : steps) {
      seen.push_back(Look(*dialog));
      step(*dialog);
    }
  });
  FormMain->TbnSetting->click();
  return seen;
}

QStringList FormatLabels() {
  return {FormMain->LblChannels->text(), FormMain->LblSampleBit->text(), FormMain->LblSampleRate->text()};
}

Values OnPerItem(const MixerControlModel& selector) {
  Values on;
  for (size_t item = 0; item < selector.items.size(); ++item) on.push_back(selector.values[item * 2]);
  return on;
}
}  // namespace

class SettingDialog : public QObject {
  Q_OBJECT
 private slots:
  void layout_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<QRect>("place");
    QTest::newRow("LblDevice") << "LblDevice" << QRect(8, 16, 105, 13);
    QTest::newRow("CmbDevice") << "CmbDevice" << QRect(124, 12, 195, 21);
    QTest::newRow("LblMix") << "LblMix" << QRect(8, 48, 105, 13);
    QTest::newRow("CmbMixer") << "CmbMixer" << QRect(123, 44, 195, 21);
    QTest::newRow("LblVolume") << "LblVolume" << QRect(8, 80, 105, 13);
    QTest::newRow("TbrVolume") << "TbrVolume" << QRect(116, 76, 209, 21);
    QTest::newRow("CmbFormat") << "CmbFormat" << QRect(8, 126, 195, 21);
    QTest::newRow("LblByteRate") << "LblByteRate" << QRect(220, 126, 95, 21);
    QTest::newRow("ChkConvertMP3") << "ChkConvertMP3" << QRect(8, 164, 270, 17);
    QTest::newRow("LblDefaultDir") << "LblDefaultDir" << QRect(8, 204, 237, 21);
    QTest::newRow("BtnDefaultDir") << "BtnDefaultDir" << QRect(252, 202, 67, 23);
    QTest::newRow("BtnOk") << "BtnOk" << QRect(76, 238, 75, 25);
    QTest::newRow("BtnCancel") << "BtnCancel" << QRect(184, 238, 75, 25);
  }
  void layout() {
    QFETCH(QString, component);
    QFETCH(QRect, place);
    VirtualSoundCard card;
    card.AddDevice("Card", kAllFormats);
    SettingsForms forms;
    const std::map<QString, QWidget*> components = {
        {"LblDevice", FormSetting->LblDevice},   {"CmbDevice", FormSetting->CmbDevice},
        {"LblMix", FormSetting->LblMix},         {"CmbMixer", FormSetting->CmbMixer},
        {"LblVolume", FormSetting->LblVolume},   {"TbrVolume", FormSetting->TbrVolume},
        {"CmbFormat", FormSetting->CmbFormat},   {"LblByteRate", FormSetting->LblByteRate},
        {"ChkConvertMP3", FormSetting->ChkConvertMP3}, {"LblDefaultDir", FormSetting->LblDefaultDir},
        {"BtnDefaultDir", FormSetting->BtnDefaultDir}, {"BtnOk", FormSetting->BtnOk},
        {"BtnCancel", FormSetting->BtnCancel}};
    QCOMPARE(components.at(component)->geometry(), place);
  }

  void textsAndLook() {
    VirtualSoundCard card;
    card.AddDevice("Card", kAllFormats);
    SettingsForms forms;
    TFormSetting& dialog = *FormSetting;
    QCOMPARE(dialog.size(), QSize(326, 270));
    QCOMPARE(dialog.windowTitle(), QString("Settings..."));
    QCOMPARE(dialog.LblDevice->text(), QString("Mixer Device:"));
    QCOMPARE(dialog.LblMix->text(), QString("Recording Input:"));
    QCOMPARE(dialog.LblVolume->text(), QString("Recording Volume:"));
    QCOMPARE(dialog.LblFormat->text(), QString("Recording formats supported:"));
    QCOMPARE(dialog.LblByteRate->EditLabel->text(), QString("Byte Rate:"));
    QCOMPARE(dialog.ChkConvertMP3->text(), QString("Convert recording to mp3 on completion"));
    QCOMPARE(dialog.LblDefaultDir->EditLabel->text(), QString("Default directory for recording"));
    QCOMPARE(dialog.BtnDefaultDir->text(), QString("Browse"));
    QCOMPARE(dialog.BtnOk->text(), QString("OK"));
    QCOMPARE(dialog.BtnCancel->text(), QString("Cancel"));
    QVERIFY(dialog.BtnOk->isDefault());
    // The labels stand above their edits.
    QCOMPARE(dialog.LblByteRate->EditLabel->geometry().bottom() + 4, dialog.LblByteRate->geometry().top());
    for (QWidget* small : std::initializer_list<QWidget*>{dialog.CmbDevice, dialog.CmbMixer, dialog.CmbFormat,
                                                          dialog.LblByteRate, dialog.LblDefaultDir})
      QCOMPARE(small->font().pixelSize(), 11);
    for (QComboBox* combo : {dialog.CmbDevice, dialog.CmbMixer, dialog.CmbFormat}) QVERIFY(!combo->isEditable());
    QVERIFY(dialog.LblByteRate->isReadOnly());
    QVERIFY(dialog.LblDefaultDir->isReadOnly());
    QCOMPARE(dialog.TbrVolume->orientation(), Qt::Horizontal);
    QCOMPARE(dialog.TbrVolume->tickPosition(), QSlider::TicksBelow);
    QCOMPARE(dialog.TbrVolume->tickInterval(), 1);
  }

  // The main window's format 0x800 on a card with all twenty: every format in catalogue order,
  // each carrying its flag, item 11 chosen; the track bar shows the input's fader; OK without a
  // change writes back what was there and selects the input that was on again.
  void openingFillsEverything() {
    VirtualSoundCard card;
    card.AddDevice("First Card", kAllFormats);
    card.AddDevice("Second Card", kAllFormats);
    card.mixer.devices[0].model = VirtualMixer::WaveInMixer({{"Mic", 2, 0, 100, 30}, {"Line In", 2, 0, 200, 150}});
    card.mixer.devices[0].Selector().values = {0, 0, 1, 1};
    ModalDriver driver;
    SettingsForms forms;
    FormMain->SetConvertToMp3(true);
    FormMain->SetDefaultDir("/music/");
    QCOMPARE(FormMain->FormatFlag(), 0x800u);
    const std::vector<Shown> seen = OpenSettings({kOk});
    QCOMPARE(seen.size(), size_t(1));
    const Shown& shown = seen[0];
    QCOMPARE(shown.devices, QStringList({"First Card", "Second Card"}));
    QCOMPARE(shown.device, 0);
    QCOMPARE(shown.inputs, QStringList({"Mic", "Line In"}));
    QCOMPARE(shown.input, 1);
    QVERIFY(shown.volumeEnabled);
    QCOMPARE(QList<int>({shown.volumeMinimum, shown.volumeMaximum, shown.volume}), QList<int>({0, 200, 150}));
    QCOMPARE(shown.formats.size(), 20);
    for (int i = 0; i < 20; ++i) {
      QCOMPARE(shown.formatFlags[i], 1u << i);
      QCOMPARE(shown.formats[i], QString::fromStdString(FormatFlagName(1u << i)));
    }
    QCOMPARE(shown.format, 11);
    QCOMPARE(shown.byteRate, QString("10.094 MB/min"));
    QVERIFY(shown.convert);
    QCOMPARE(shown.folder, QString("/music/"));

    QCOMPARE(FormMain->DeviceId(), 0);
    QCOMPARE(FormMain->FormatFlag(), 0x800u);
    QCOMPARE(FormMain->DefaultDir(), std::string("/music/"));
    QVERIFY(FormMain->ConvertToMp3());
    QCOMPARE(FormMain->SampleRate(), 44100);
    QCOMPARE(FormatLabels(), QStringList({"Stereo", "16-bit", "44100Hz"}));
    // Filling wrote back the value it read; OK chose the input that was on.
    const auto& writes = card.mixer.devices[0].writes;
    QCOMPARE(writes.size(), size_t(2));
    QCOMPARE(writes[0].values, (Values{150, 150}));
    QCOMPARE(writes[1].controlId, 0u);
    QCOMPARE(OnPerItem(card.mixer.devices[0].Selector()), (Values{0, 1}));
    QVERIFY(driver.messages.empty());
  }

  // Filling the track bar never hands the fader a value it did not hold: only the value just read
  // goes back, and only when the position had to move.
  void fillingWritesOnlyTheValueRead() {
    VirtualSoundCard card;
    card.AddDevice("Card", kAllFormats);
    card.mixer.devices[0].model = VirtualMixer::WaveInMixer(
        {{"Mic", 2, 0, 65535, 50000}, {"Line In", 2, 0, 100, 30}, {"CD", 2, 0, 65535, 50000}});
    ModalDriver driver;
    SettingsForms forms;
    OpenSettings({Pick(&TFormSetting::CmbMixer, 1), Pick(&TFormSetting::CmbMixer, 2), kCancel});
    auto& device = card.mixer.devices[0];
    QCOMPARE(device.writes.size(), size_t(3));
    for (const auto& write : device.writes)
      QCOMPARE(write.values, write.controlId == 2 ? (Values{30, 30}) : (Values{50000, 50000}));
    // The same volume again moves nothing and writes nothing.
    device.writes.clear();
    OpenSettings({Pick(&TFormSetting::CmbMixer, 0), kEscape});
    QVERIFY(device.writes.empty());
  }

  // Moving the track bar sets the fader of the input chosen in the list at once; Cancel and Esc
  // keep the main window's state and leave the mixer's selected input alone, while the volume stays.
  void volumeMovesAtOnce_data() {
    QTest::addColumn<int>("close");  // 0 Cancel, 1 Esc, 2 OK
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("OK") << 2;
  }
  void volumeMovesAtOnce() {
    QFETCH(int, close);
    VirtualSoundCard card;
    card.AddDevice("Card", kAllFormats);
    card.mixer.devices[0].model = VirtualMixer::WaveInMixer({{"Mic", 2, 0, 100, 30}, {"Line In", 2, 0, 100, 60}});
    ModalDriver driver;
    SettingsForms forms;
    const Step closing = close == 0 ? kCancel : close == 1 ? kEscape : kEnter;
    const std::vector<Shown> seen = OpenSettings({Pick(&TFormSetting::CmbMixer, 1), Press(Qt::Key_Right),
                                                  Press(Qt::Key_End), Pick(&TFormSetting::CmbFormat, 0), closing});
    QCOMPARE(seen.size(), size_t(5));
    QCOMPARE(seen[1].volume, 60);
    QCOMPARE(seen[2].volume, 61);
    QCOMPARE(seen[3].volume, 100);
    auto& device = card.mixer.devices[0];
    QCOMPARE(device.Fader(0).values, (Values{30, 30}));
    QCOMPARE(device.Fader(1).values, (Values{100, 100}));
    QCOMPARE(OnPerItem(device.Selector()), close == 2 ? (Values{0, 1}) : (Values{1, 0}));
    QCOMPARE(FormMain->FormatFlag(), close == 2 ? 0x1u : 0x800u);
    QCOMPARE(FormatLabels(),
             close == 2 ? QStringList({"Mono", "8-bit", "11025Hz"}) : QStringList({"Stereo", "16-bit", "44100Hz"}));
  }

  // Whatever the fader's units, a key moves the volume by about a hundredth of its range, PageDown
  // and a click in the groove by about a tenth, and the ticks mark the tenths.
  void volumeSteps() {
    VirtualSoundCard card;
    card.AddDevice("Card", kAllFormats);
    card.mixer.devices[0].model = VirtualMixer::WaveInMixer({{"Mic", 2, 0, 65535, 32768}});
    ModalDriver driver;
    SettingsForms forms;
    QList<int> steps;
    const Step clickRightOfHandle = [&](TFormSetting& dialog) {
      QSlider& slider = *dialog.TbrVolume;
      steps = {slider.singleStep(), slider.pageStep(), slider.tickInterval()};
      QStyleOptionSlider look;
      look.initFrom(&slider);
      look.orientation = slider.orientation();
      look.tickPosition = slider.tickPosition();
      look.minimum = slider.minimum();
      look.maximum = slider.maximum();
      look.sliderPosition = slider.sliderPosition();
      const QRect groove = slider.style()->subControlRect(QStyle::CC_Slider, &look, QStyle::SC_SliderGroove, &slider);
      QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(groove.right() - 4, groove.center().y()));
    };
    const std::vector<Shown> seen =
        OpenSettings({Press(Qt::Key_PageDown), Press(Qt::Key_Right), clickRightOfHandle, kCancel});
    QCOMPARE(steps, QList<int>({655, 6553, 6553}));
    QCOMPARE(QList<int>({seen[1].volume, seen[2].volume, seen[3].volume}),
             QList<int>({32768 - 6553, 32768 - 6553 + 655, 32768 - 6553 + 655 + 6553}));
    QCOMPARE(card.mixer.devices[0].Fader(0).values, (Values{seen[3].volume, seen[3].volume}));
  }

  // The input chosen is unplugged: Settings still opens, listing the devices there now with the
  // default input chosen, and OK takes what the user picks; Cancel keeps the one that went, and
  // plugged in again it is the chosen one, as it was. With no device there at all it opens too.
  void chosenDeviceGone_data() {
    QTest::addColumn<int>("pick");  // -1 Cancel, else the list position picked before OK
    QTest::addColumn<int>("chosen");
    QTest::newRow("OK takes the default input") << 0 << 0;
    QTest::newRow("OK takes another") << 1 << 2;
    QTest::newRow("Cancel keeps the one gone") << -1 << 1;
  }
  void chosenDeviceGone() {
    QFETCH(int, pick);
    QFETCH(int, chosen);
    VirtualSoundCard card;
    for (const char* name : {"Default", "USB Microphone", "Line In"}) card.AddDevice(name, kAllFormats);
    ModalDriver driver;
    SettingsForms forms;
    FormMain->SetRecordingDevice(1, 0x800);
    card.SetGone(1, true);
    QCoreApplication::sendPostedEvents();
    std::vector<Step> steps;
    if (pick >= 0) steps = {Pick(&TFormSetting::CmbDevice, pick), kOk};
    else steps = {kCancel};
    const std::vector<Shown> seen = OpenSettings(steps);
    QCOMPARE(seen.size(), steps.size());
    QCOMPARE(seen[0].devices, QStringList({"Default", "Line In"}));
    QCOMPARE(seen[0].device, 0);
    QCOMPARE(seen[0].inputs, QStringList({"Line In"}));
    QCOMPARE(seen[0].formats.size(), 20);
    QCOMPARE(FormMain->DeviceId(), chosen);
    card.SetGone(1, false);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(FormMain->DeviceId(), chosen);
    QVERIFY(FormMain->TbnRecord->isEnabled());
    QVERIFY(driver.messages.empty());

    for (UINT device : {0u, 1u, 2u}) card.SetGone(device, true);
    QCoreApplication::sendPostedEvents();
    const std::vector<Shown> none = OpenSettings({[](TFormSetting& dialog) { dialog.ChkConvertMP3->click(); }, kOk});
    QCOMPARE(none.size(), size_t(2));
    QVERIFY(none[0].devices.isEmpty() && none[0].inputs.isEmpty() && none[0].formats.isEmpty());
    QVERIFY(!none[0].volumeEnabled);
    QCOMPARE(FormMain->DeviceId(), chosen);
    QVERIFY(FormMain->ConvertToMp3());
  }

  // Devices are listed by kind as the desktop orders them, whatever their indices, under their
  // whole names however long; the open list is as wide as the longest (within the screen), and
  // the closed box names its device whole in its tool tip.
  void wholeNamesInTheDesktopsOrder() {
    VirtualSoundCard card;
    const std::string longName = "Sound of " + std::string(60, 'x') + " Digital Stereo (HDMI 2) Output";
    for (const char* name : {"Default", "Sound of Speakers", "Late Microphone"}) card.AddDevice(name, kAllFormats);
    card.waveIn.devices[1].wholeName = longName;
    card.waveIn.devices[1].place = 2;
    card.waveIn.devices[2].place = 1;
    ModalDriver driver;
    SettingsForms forms;
    QString toolTip;
    int listWidth = 0, longWidth = 0;
    const Step look = [&](TFormSetting& dialog) {
      toolTip = dialog.CmbDevice->toolTip();
      listWidth = dialog.CmbDevice->view()->minimumWidth();
      longWidth = dialog.CmbDevice->view()->fontMetrics().horizontalAdvance(QString::fromStdString(longName));
    };
    const std::vector<Shown> seen = OpenSettings({Pick(&TFormSetting::CmbDevice, 2), look, kOk});
    QCOMPARE(seen[0].devices, QStringList({"Default", "Late Microphone", QString::fromStdString(longName)}));
    QCOMPARE(toolTip, QString::fromStdString(longName));
    QVERIFY2(listWidth > longWidth, qPrintable(QString("%1 for %2").arg(listWidth).arg(longWidth)));
    QCOMPARE(FormMain->DeviceId(), 1);
  }

  // Formats the main window's format is not among: none chosen, the byte rate of the current
  // format, and OK applies the dialog's format, which is none at the first opening.
  void currentFormatNotListed() {
    VirtualSoundCard card;
    card.AddDevice("Card", 0x400 | 0x4000);
    ModalDriver driver;
    SettingsForms forms;
    const std::vector<Shown> seen = OpenSettings({kOk});
    QCOMPARE(seen[0].formats, QStringList({"44.100 kHz, 16 bit, mono", "48.000 kHz, 16 bit, mono"}));
    QCOMPARE(seen[0].format, -1);
    QCOMPARE(seen[0].byteRate, QString("10.094 MB/min"));
    QCOMPARE(FormMain->FormatFlag(), 0u);
    QCOMPARE(FormMain->Channels(), 2);
    QCOMPARE(FormMain->BitsPerSample(), 16);
    QCOMPARE(FormMain->SampleRate(), 44100);
  }

  // Another device: its inputs, volume and formats, the dialog's format chosen where the new list
  // has it; a format picked from that list, then OK, applies device and format.
  void anotherDevice() {
    VirtualSoundCard card;
    card.AddDevice("First", kAllFormats);
    card.AddDevice("Second", 0x1 | 0x2 | 0x800);
    card.mixer.devices[1].model = VirtualMixer::WaveInMixer({{"Aux"}, {"Phone", 1, 0, 15, 7}});
    card.mixer.devices[1].Selector().values = {0, 0, 1, 1};
    ModalDriver driver;
    SettingsForms forms;
    const std::vector<Shown> seen =
        OpenSettings({Pick(&TFormSetting::CmbDevice, 1), Pick(&TFormSetting::CmbFormat, 1), kOk});
    const Shown& changed = seen[1];
    QCOMPARE(changed.device, 1);
    QCOMPARE(changed.inputs, QStringList({"Aux", "Phone"}));
    QCOMPARE(changed.input, 1);
    QCOMPARE(QList<int>({changed.volumeMinimum, changed.volumeMaximum, changed.volume}), QList<int>({0, 15, 7}));
    QCOMPARE(changed.formatFlags, QList<uint>({0x1, 0x2, 0x800}));
    QCOMPARE(changed.format, 2);
    QCOMPARE(changed.byteRate, QString("10.094 MB/min"));
    QCOMPARE(seen[2].byteRate, QString("1.262 MB/min"));
    QCOMPARE(FormMain->DeviceId(), 1);
    QCOMPARE(FormMain->FormatFlag(), 0x2u);
    QCOMPARE(FormatLabels(), QStringList({"Stereo", "8-bit", "11025Hz"}));
    QCOMPARE(OnPerItem(card.mixer.devices[1].Selector()), (Values{0, 1}));
  }

  // A mixer that does not answer is missing from the list; picking a later name still addresses
  // that name's own mixer.
  void deviceListWithGap() {
    VirtualSoundCard card;
    for (const char* name : {"A", "B", "C"}) card.AddDevice(name, kAllFormats);
    card.mixer.devices[1].capsFail = true;
    card.waveIn.devices[2].formats = 0x1;
    ModalDriver driver;
    SettingsForms forms;
    const std::vector<Shown> seen = OpenSettings({Pick(&TFormSetting::CmbDevice, 1), kOk});
    QCOMPARE(seen[0].devices, QStringList({"A", "C"}));
    QCOMPARE(seen[1].formatFlags, QList<uint>({0x1}));
    QCOMPARE(FormMain->DeviceId(), 2);
    QVERIFY(!card.mixer.devices[2].writes.empty());
  }

  // Devices that come and go while the dialog is open: the list shows those there now, the
  // chosen one stays chosen wherever it moves in the list, and OK takes it.
  void devicesComeAndGoWhileOpen() {
    VirtualSoundCard card;
    for (const char* name : {"A", "B"}) card.AddDevice(name, kAllFormats);
    ModalDriver driver;
    SettingsForms forms;
    FormMain->SetRecordingDevice(1, FormMain->FormatFlag());
    const auto change = [&card](TFormSetting&) {
      card.AddDevice("C", kAllFormats);
      card.mixer.devices[0].capsFail = true;  // A is gone
      PostDeviceChange();
      QCoreApplication::sendPostedEvents();
    };
    const std::vector<Shown> seen = OpenSettings({change, kOk});
    QCOMPARE(seen[0].devices, QStringList({"A", "B"}));
    QCOMPARE(seen[0].device, 1);
    QCOMPARE(seen[1].devices, QStringList({"B", "C"}));
    QCOMPARE(seen[1].device, 0);
    QCOMPARE(FormMain->DeviceId(), 1);
  }

  // A device appears while the dialog, opened without one, is open: the main window takes it,
  // and OK of that dialog leaves it so.
  void deviceAppearsWhileOpenWithoutOne() {
    VirtualSoundCard card;
    ModalDriver driver;
    SettingsForms forms;
    QCOMPARE(FormMain->DeviceId(), -1);
    const auto appear = [&card](TFormSetting&) {
      card.AddDevice("New", kAllFormats);
      PostDeviceChange();
      QCoreApplication::sendPostedEvents();
    };
    const std::vector<Shown> seen = OpenSettings({appear, kOk});
    QVERIFY(seen[1].devices.isEmpty());
    QCOMPARE(FormMain->DeviceId(), 0);
    QCOMPARE(FormMain->FormatFlag(), 0x800u);
    QVERIFY(FormMain->TbnRecord->isEnabled());
  }

  // A device whose inputs cannot be read: the list stays empty, no volume is offered for it, and
  // the formats and byte rate stay those of the device before; OK takes the device and the format
  // chosen before, and the input it cannot set is passed over without a message.
  void deviceWithUnreadableInputs() {
    VirtualSoundCard card;
    card.AddDevice("First", kAllFormats);
    card.AddDevice("Second", 0x800 | 0x8000);
    card.mixer.devices[1].model.destinations[0].line.controls.clear();
    ModalDriver driver;
    SettingsForms forms;
    const std::vector<Shown> seen = OpenSettings(
        {Pick(&TFormSetting::CmbFormat, 15), Pick(&TFormSetting::CmbDevice, 1), Press(Qt::Key_Right), kOk});
    const Shown& changed = seen[2];
    QVERIFY(changed.inputs.isEmpty());
    QVERIFY(!changed.volumeEnabled);
    QCOMPARE(changed.formatFlags, seen[1].formatFlags);
    QCOMPARE(changed.formatFlags.size(), 20);
    QCOMPARE(changed.format, 15);
    QCOMPARE(changed.byteRate, QString("10.986 MB/min"));
    QCOMPARE(FormMain->DeviceId(), 1);
    QCOMPARE(FormMain->FormatFlag(), 0x8000u);
    QVERIFY(card.mixer.devices[1].writes.empty());
    QVERIFY(driver.messages.empty());
  }

  // Where the volume or the formats cannot be read, the dialog shows none rather than old values.
  void unreadableVolumeAndFormats_data() {
    QTest::addColumn<int>("trouble");
    QTest::newRow("fader value unreadable") << 0;
    QTest::newRow("input without a fader") << 1;
    QTest::newRow("no input on, index beyond the list") << 2;
    QTest::newRow("capabilities unreadable") << 3;
  }
  void unreadableVolumeAndFormats() {
    QFETCH(int, trouble);
    VirtualSoundCard card;
    card.AddDevice("First", kAllFormats);
    card.AddDevice("Second", kAllFormats);
    auto& second = card.mixer.devices[1];
    second.model = VirtualMixer::WaveInMixer({{"Mic", 2, 0, 100, 40, trouble != 1}});
    if (trouble == 0) second.Fader(0).readable = false;
    if (trouble == 3) card.waveIn.devices[1].capsFail = true;
    ModalDriver driver;
    SettingsForms forms;
    // Input 1 of the first device is on; the second device then has none on and no input 1.
    card.mixer.devices[0].model = VirtualMixer::WaveInMixer({{"Mic"}, {"Line In"}});
    card.mixer.devices[0].Selector().values = {0, 0, 1, 1};
    if (trouble == 2) second.Selector().values = {0, 0};
    const std::vector<Shown> seen = OpenSettings({Pick(&TFormSetting::CmbDevice, 1), kCancel});
    const Shown& changed = seen[1];
    QCOMPARE(changed.volumeEnabled, trouble == 3);
    QCOMPARE(changed.input, trouble == 2 ? -1 : 0);
    QCOMPARE(changed.formats.size(), trouble == 3 ? 0 : 20);
    // Only a volume that was read goes back to the fader.
    QCOMPARE(second.writes.size(), size_t(trouble == 3 ? 1 : 0));
  }

  void mixerWithoutSelectorShowsNothing_data() {
    QTest::addColumn<bool>("waveInLine");
    QTest::newRow("no list-class control") << true;
    QTest::newRow("no wave-in line") << false;
  }
  void mixerWithoutSelectorShowsNothing() {
    QFETCH(bool, waveInLine);
    VirtualSoundCard card;
    card.AddDevice("Card", kAllFormats);
    MixerDestinationModel& destination = card.mixer.devices[0].model.destinations[0];
    if (waveInLine) destination.line.controls.clear();
    else destination.line.componentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    ModalDriver driver;
    SettingsForms forms;
    FormMain->SetDefaultDir("/before/");
    const std::vector<Shown> seen = OpenSettings({kOk});
    QVERIFY(seen.empty());
    QVERIFY(!FormSetting->isVisible());
    QCOMPARE(FormMain->DefaultDir(), std::string("/before/"));
    QCOMPARE(FormMain->FormatFlag(), 0x800u);
  }

  // Without a sound device only the convert switch and the folder can be changed.
  void withoutDevice() {
    VirtualSoundCard card;
    ModalDriver driver;
    SettingsForms forms;
    FormMain->SetDefaultDir("/before/");
    const std::vector<Shown> seen = OpenSettings({Press(Qt::Key_End),
                                                          [](TFormSetting& dialog) { dialog.ChkConvertMP3->click(); },
                                                          kOk});
    QCOMPARE(seen.size(), size_t(3));
    QVERIFY(seen[0].devices.isEmpty());
    QVERIFY(seen[0].inputs.isEmpty());
    QVERIFY(seen[0].formats.isEmpty());
    QVERIFY(seen[0].byteRate.isEmpty());
    QVERIFY(!seen[0].volumeEnabled);
    QCOMPARE(FormSetting->Device(), -1);
    QCOMPARE(FormMain->DeviceId(), -1);
    QCOMPARE(FormMain->FormatFlag(), 0u);
    QCOMPARE(FormatLabels(), QStringList({"", "", ""}));
    QVERIFY(FormMain->ConvertToMp3());
    QCOMPARE(FormMain->DefaultDir(), std::string("/before/"));
  }

  // The folder chooser offers folders only; the chosen one gets one trailing slash on OK, the
  // root none more; a chooser closed without a folder keeps the one before, byte for byte even
  // when its name is not UTF-8.
  void folder_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("chosen");  // empty: the chooser is closed with Esc
    QTest::addColumn<QByteArray>("expected");
    const QString temporary = QDir::tempPath();
    QTest::newRow("a folder") << QByteArray("/before/") << temporary << QFile::encodeName(temporary) + "/";
    QTest::newRow("the root") << QByteArray("/before/") << "/" << QByteArray("/");
    QTest::newRow("chooser cancelled") << QByteArray("/before/") << "" << QByteArray("/before/");
    QTest::newRow("a folder name that is not UTF-8, chooser cancelled")
        << QByteArray("/before/caf\xe9/") << "" << QByteArray("/before/caf\xe9/");
  }
  void folder() {
    QFETCH(QByteArray, before);
    QFETCH(QString, chosen);
    QFETCH(QByteArray, expected);
    VirtualSoundCard card;
    card.AddDevice("Card", kAllFormats);
    ModalDriver driver;
    SettingsForms forms;
    FormMain->SetDefaultDir(before.toStdString());
    QString title;
    bool foldersOnly = false;
    const Step browse = [&](TFormSetting& dialog) {
      ModalDriver chooserDriver;
      chooserDriver.OnNextDialog([&](QWidget* chooser) {
        auto* files = qobject_cast<QFileDialog*>(chooser);
        QVERIFY(files);
        title = files->windowTitle();
        foldersOnly = files->fileMode() == QFileDialog::Directory && files->testOption(QFileDialog::ShowDirsOnly);
        if (chosen.isEmpty()) ModalDriver::PressEscape()(chooser);
        else ModalDriver::ChooseFile(chosen)(chooser);
      });
      dialog.BtnDefaultDir->click();
    };
    const std::vector<Shown> seen = OpenSettings({browse, kOk});
    QCOMPARE(title, QString("Select Folder"));
    QVERIFY(foldersOnly);
    QCOMPARE(seen[1].folder, chosen.isEmpty() ? QFile::decodeName(before) : chosen);
    QCOMPARE(QByteArray::fromStdString(FormMain->DefaultDir()), expected);
  }
};

QTEST_MAIN(SettingDialog)
#include "tst_setting_dialog.moc"
