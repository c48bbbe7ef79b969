// Start-up on virtual sound cards: the four forms, the chosen device and format, the defaults.
#include <QtTest>
#include <memory>

#include "core/paths.h"
#include "forms/form_about_box.h"
#include "forms/form_main.h"
#include "forms/form_mp3_option.h"
#include "forms/form_setting.h"
#include "platform/device_change.h"
#include "support/modal_driver.h"
#include "toolkit/application.h"
#include "virtual_card/virtual_sound_card.h"

namespace {
// Builds the main window and runs DoCreate, where it picks the device and format and fills its
// labels; every test reads the result straight after, and the unique_ptr destroys the window when
// the test ends.
std::unique_ptr<TFormMain> CreateMainForm() {
  auto form = std::make_unique<TFormMain>();
  form->DoCreate();
  return form;
}

// Returns the labels in the order channels, bits, rate; chosenFormat parses each one back into a
// number and compares it with the form's getters.
QStringList FormatLabels(const TFormMain& form) {
  return {form.LblChannels->text(), form.LblSampleBit->text(), form.LblSampleRate->text()};
}
}  // namespace

class Startup : public QObject {
  Q_OBJECT
 private slots:
  // Each row gives the capability mask the virtual device reports, the flag the form should
  // choose, and the labels that flag shows. The choice is not simply the highest bit: all twenty
  // bits still give 0x800, while 0x8800 gives 0x8000. A mask of 0 gives flag 0, with the same
  // labels as CD stereo.
  void chosenFormat_data() {
    QTest::addColumn<uint>("mask");
    QTest::addColumn<uint>("flag");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("0x400 gives CD stereo") << 0x400u << 0x800u << QStringList{"Stereo", "16-bit", "44100Hz"};
    QTest::newRow("0x400 and 0x800") << 0xC00u << 0x800u << QStringList{"Stereo", "16-bit", "44100Hz"};
    QTest::newRow("only 0x1") << 0x1u << 0x1u << QStringList{"Mono", "8-bit", "11025Hz"};
    QTest::newRow("0x8000 and 0x800") << 0x8800u << 0x8000u << QStringList{"Stereo", "16-bit", "48000Hz"};
    QTest::newRow("all twenty") << 0xFFFFFu << 0x800u << QStringList{"Stereo", "16-bit", "44100Hz"};
    QTest::newRow("0x3") << 0x3u << 0x2u << QStringList{"Stereo", "8-bit", "11025Hz"};
    QTest::newRow("no catalogue format") << 0u << 0u << QStringList{"Stereo", "16-bit", "44100Hz"};
  }
  // Traced on the CD row: "Stereo" gives 2 channels, "16-bit" cut at '-' gives 16, and "44100Hz"
  // with its last two characters chopped gives 44100. With a device present, Record and Play are
  // enabled, Pause and Stop are not, and no box appears.
  void chosenFormat() {
    QFETCH(uint, mask);
    QFETCH(uint, flag);
    QFETCH(QStringList, labels);
    VirtualSoundCard card;
    card.AddDevice("Card", mask);
    ModalDriver driver;
    auto form = CreateMainForm();
    QCOMPARE(form->DeviceId(), 0);
    QCOMPARE(form->FormatFlag(), flag);
    QCOMPARE(FormatLabels(*form), labels);
    QCOMPARE(form->Channels(), labels[0] == "Mono" ? 1 : 2);
    QCOMPARE(form->BitsPerSample(), labels[1].left(labels[1].indexOf('-')).toInt());
    QCOMPARE(form->SampleRate(), labels[2].chopped(2).toInt());
    QVERIFY(driver.messages.empty());
    QVERIFY(form->TbnRecord->isEnabled());
    QVERIFY(form->TbnPlay->isEnabled());
    QVERIFY(!form->TbnPause->isEnabled());
    QVERIFY(!form->TbnStop->isEnabled());
  }

  // A device whose capabilities cannot be read records in the default format.
  void unreadableCapabilities() {
    VirtualSoundCard card;
    card.AddDevice("Card", 0x1);
    // The capabilities read fails, so the 0x1 mask is never seen; the form falls back to flag 0
    // and the labels of the "no catalogue format" row.
    card.waveIn.devices[0].capsFail = true;
    auto form = CreateMainForm();
    QCOMPARE(form->FormatFlag(), 0u);
    QCOMPARE(FormatLabels(*form), (QStringList{"Stereo", "16-bit", "44100Hz"}));
  }

  // Pins every start-up default exactly, including the spacing inside the encoder options string
  // and the trailing slash on the program folder.
  void defaults() {
    VirtualSoundCard card;
    card.AddDevice("Card", 0xFFFFF);
    auto form = CreateMainForm();
    const std::string programFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
    QCOMPARE(form->DefaultDir(), programFolder);
    QCOMPARE(form->LameOptions(), std::string(" -b 128 -m j  -h "));
    QCOMPARE(form->Mp3BitRate(), 128);
    QCOMPARE(form->Mp3Mode(), 1);
    QCOMPARE(form->Mp3Optimization(), 2);
    QCOMPARE(form->TrackNo(), 0);
    QCOMPARE(form->State(), tsIdle);
    QVERIFY(!form->ConvertToMp3());
    QVERIFY(form->Player() != nullptr);
    QCOMPARE(form->LvwSoundFile->topLevelItemCount(), 0);
    QCOMPARE(form->LvwSoundFile->columnCount(), 4);
    QCOMPARE(form->LvwSoundFile->columnWidth(0), 20);
    QCOMPARE(form->LvwSoundFile->columnWidth(3), 190);
    QCOMPARE(form->LblTrack->text(), QString("New Track"));
    QCOMPARE(form->LblTime->text(), QString("00:00:00"));
    QCOMPARE(form->LblStatus->text(), QString("Ready"));
    QCOMPARE(form->LblSize->text(), QString(""));
    QVERIFY(form->LblRun->isHidden());
    QVERIFY(form->ProgressBarVol->isHidden());
    QCOMPARE(form->TbnPause->Hint(), QString("Pause"));
    QCOMPARE(form->TbnSave->Hint(), QString("Save sound file as ..."));
    QCOMPARE(form->TbnAbout->Hint(), QString("About Orvellis"));
    QCOMPARE(form->LblWeb->text(), QString("Home Page"));
    QCOMPARE(form->LblMail->text(), QString("Supprot Mail"));
    QVERIFY(form->LblWeb->toolTip().startsWith("https://"));
    QVERIFY(form->LblMail->toolTip().contains('@'));
    QVERIFY(!form->LblMail->toolTip().startsWith("mailto:"));
  }

  // The whole start-up with no sound card: one box before the window, then only the main window.
  void startupWithoutDevice() {
    // No device is added, so this is start-up on an empty card.
    VirtualSoundCard card;
    ModalDriver driver;
    bool onlyMainVisible = false;
    // Run blocks in the event loop, so this check is queued before it. The timer fires inside the
    // loop, records which forms are visible, and clicks Exit; Run returns only after that click.
    QTimer::singleShot(200, [&] {
      onlyMainVisible = FormMain->isVisible() && !FormSetting->isVisible() && !FormMP3Option->isVisible() &&
                        !FormAboutBox->isVisible();
      FormMain->TbnExit->click();
    });
    // The forms are created in this order, and the first one created becomes MainForm, as the
    // comparison below checks.
    Application->Initialize();
    Application->CreateForm(FormMain);
    Application->CreateForm(FormSetting);
    Application->CreateForm(FormMP3Option);
    Application->CreateForm(FormAboutBox);
    QCOMPARE(Application->MainForm(), static_cast<QWidget*>(FormMain));
    Application->Run();
    QVERIFY(onlyMainVisible);
    // The single box is the no-device notice. It appears before the main window is visible, and
    // Record, Play, Pause and Stop stay disabled, while Settings and Convert stay enabled.
    QCOMPARE(driver.messages.size(), size_t(1));
    const ShownMessage& box = driver.messages[0];
    QCOMPARE(box.text, QString("There is no sound card device on your computer, or the sound card device driver "
                               "isn't installed properly!"));
    QCOMPARE(box.caption, QString("Orvellis"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QVERIFY(!box.mainWindowVisible);
    QCOMPARE(FormMain->DeviceId(), -1);
    QCOMPARE(FormatLabels(*FormMain), (QStringList{"", "", ""}));
    for (TToolButton* button : {FormMain->TbnRecord, FormMain->TbnPlay, FormMain->TbnPause, FormMain->TbnStop})
      QVERIFY(!button->isEnabled());
    QVERIFY(FormMain->TbnSetting->isEnabled());
    QVERIFY(FormMain->TbnConvert->isEnabled());
    // Releases the four forms that CreateForm made through the global pointers.
    Application->DestroyForms();
  }

  // A program that started without a device (its sound server came up later) takes the first
  // device that appears as start-up would have: device 0, its best format, Record and Play.
  void deviceAppearsLater() {
    VirtualSoundCard card;
    ModalDriver driver;
    TFormMain form;
    // DoCreate runs with no device, which gives DeviceId -1 and shows the start-up notice that the
    // last check counts.
    form.DoCreate();
    QCOMPARE(form.DeviceId(), -1);
    // The mask 0x400|0x8000 gives 0x800. Compare the data row where 0x8000 with 0x800 gives
    // 0x8000.
    card.AddDevice("Later", 0x400 | 0x8000);
    // The device change is only posted; sendPostedEvents delivers it at once, so the form has
    // chosen device 0 before the next comparison.
    PostDeviceChange();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(form.DeviceId(), 0);
    QCOMPARE(form.FormatFlag(), 0x800u);
    QCOMPARE(FormatLabels(form), (QStringList{"Stereo", "16-bit", "44100Hz"}));
    QVERIFY(form.TbnRecord->isEnabled() && form.TbnPlay->isEnabled());
    QVERIFY(!form.TbnPause->isEnabled() && !form.TbnStop->isEnabled());
    QCOMPARE(driver.messages.size(), size_t(1));  // the notice at start-up only
  }
};

// Creates the application and runs each private slot in turn, feeding each _data slot's rows to
// its test.
QTEST_MAIN(Startup)
#include "tst_startup.moc"
