// The MP3 Option dialog opened from the main window: what it shows, what the user's picks do to
// the preview, and what OK, Enter, Cancel, Esc and the close box leave in the main window.
#include <QtTest>
#include <map>
#include <memory>

#include "forms/form_main.h"
#include "forms/form_mp3_option.h"
#include "support/main_window_on_card.h"
#include "support/modal_driver.h"

namespace {
struct Settings {
  int bitRate, mode, optimization;
  bool operator==(const Settings&) const = default;
};

Settings SettingsOf(const TFormMain& form) { return {form.Mp3BitRate(), form.Mp3Mode(), form.Mp3Optimization()}; }

// What the dialog shows: the three selections (empty when nothing is selected) and the preview.
QStringList Shown(const TFormMP3Option& dialog) {
  return {dialog.CmbBitRate->currentText(), dialog.CmbMode->currentText(), dialog.CmbOptimization->currentText(),
          dialog.LblLameOption->text()};
}

// Picks an item as a person does from the keyboard: the list has the focus, the arrow keys walk
// through it.
void Pick(QComboBox* list, const QString& item) {
  const int target = list->findText(item);
  QVERIFY2(target >= 0, qPrintable(item));
  list->setFocus();
  if (list->currentIndex() > target) QTest::keyClick(list, Qt::Key_Home);
  while (list->currentIndex() < target) QTest::keyClick(list, Qt::Key_Down);
  QCOMPARE(list->currentIndex(), target);
}
}  // namespace
Q_DECLARE_METATYPE(Settings)

class Mp3Option : public QObject {
  Q_OBJECT

  std::unique_ptr<MainWindowOnCard> window_;
  TFormMain* form_ = nullptr;
  std::unique_ptr<TFormMP3Option> dialog_;

  // Opens the dialog through the main window's button and runs action on it once it is up.
  void Open(std::function<void(TFormMP3Option&)> action) {
    ModalDriver driver;
    bool ran = false;
    driver.OnNextDialog([&](QWidget* shown) {
      QCOMPARE(shown, static_cast<QWidget*>(dialog_.get()));
      ran = true;
      action(*dialog_);
    });
    form_->TbnMP3Option->click();
    QVERIFY(ran);
    QVERIFY(dialog_->isHidden());
  }

 private slots:
  void init() {
    window_ = std::make_unique<MainWindowOnCard>();
    form_ = window_->form.get();
    dialog_ = std::make_unique<TFormMP3Option>();
    dialog_->DoCreate();
    FormMP3Option = dialog_.get();
  }
  void cleanup() {
    FormMP3Option = nullptr;
    dialog_.reset();
    form_ = nullptr;
    window_.reset();
  }

  void created() {
    QCOMPARE(dialog_->windowTitle(), QString("MP3 Option"));
    QCOMPARE(dialog_->CmbBitRate->count(), 14);
    QCOMPARE(dialog_->CmbBitRate->itemText(0), QString("32"));
    QCOMPARE(dialog_->CmbBitRate->itemText(13), QString("320"));
    QCOMPARE(dialog_->CmbBitRate->currentIndex(), -1);
    QCOMPARE(Shown(*dialog_).mid(1, 2), (QStringList{"Joint stereo", "Quality"}));
    QVERIFY(!dialog_->CmbBitRate->isEditable());
    QCOMPARE(dialog_->LblLameTitle->text(), QString("Current Lame options:"));
  }

  // Every item can be read whole in its list's fixed width, whatever the system's font, at every
  // opening.
  void itemsReadWhole() {
    for (int opening = 0; opening < 2; ++opening)
      Open([](TFormMP3Option& dialog) {
        for (QComboBox* list : {dialog.CmbBitRate, dialog.CmbMode, dialog.CmbOptimization}) {
          QStyleOptionComboBox option;
          option.initFrom(list);
          const int room =
              list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list).width();
          for (int i = 0; i < list->count(); ++i)
            QVERIFY2(list->fontMetrics().horizontalAdvance(list->itemText(i)) <= room, qPrintable(list->itemText(i)));
        }
        QTest::keyClick(&dialog, Qt::Key_Escape);
      });
  }

  // Whatever the window holds is shown on opening; a value that is not offered selects nothing.
  void opening_data() {
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("start-up settings") << Settings{128, 1, 2}
                                       << QStringList{"128", "Joint stereo", "Quality", " -b 128 -m j  -h "};
    QTest::newRow("first items") << Settings{32, 0, 0} << QStringList{"32", "Stereo", "None", " -b 32 -m s "};
    QTest::newRow("last items") << Settings{320, 2, 1} << QStringList{"320", "Mono", "Speed", " -b 320 -m m  -f "};
    QTest::newRow("values not offered")
        << Settings{100, 3, -1} << QStringList{"", "", "", " -b 100 -m j  -h "};
  }
  void opening() {
    QFETCH(Settings, settings);
    QFETCH(QStringList, shown);
    form_->SetMp3Options(settings.bitRate, settings.mode, settings.optimization);
    const std::string options = form_->LameOptions();
    Open([&](TFormMP3Option& dialog) {
      QCOMPARE(Shown(dialog), shown);
      QCOMPARE(dialog.BitRate(), settings.bitRate);
      QCOMPARE(dialog.Mode(), settings.mode);
      QCOMPARE(dialog.Optimization(), settings.optimization);
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.CmbOptimization));
      QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QCOMPARE(SettingsOf(*form_), settings);
    QCOMPARE(form_->LameOptions(), options);
  }

  // The focus goes from the optimisation list through the other two lists to OK and Cancel.
  void tabOrder() {
    Open([](TFormMP3Option& dialog) {
      QList<QWidget*> visited{QApplication::focusWidget()};
      for (int step = 0; step < 4; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
      }
      QCOMPARE(visited, (QList<QWidget*>{dialog.CmbOptimization, dialog.CmbBitRate, dialog.CmbMode, dialog.BtnOk,
                                         dialog.BtnCancel}));
      QTest::keyClick(&dialog, Qt::Key_Escape);
    });
  }

  // Picks change the preview at once; only OK (the button or Enter) stores them.
  void picksAndClosing_data() {
    QTest::addColumn<QStringList>("picks");  // list name and item, in turn
    QTest::addColumn<QString>("closing");
    QTest::addColumn<QString>("preview");
    QTest::addColumn<Settings>("stored");
    QTest::addColumn<QString>("options");
    const Settings startUp{128, 1, 2};
    const QString startUpOptions = " -b 128 -m j  -h ";
    QTest::newRow("Mono, None, OK") << QStringList{"mode", "Mono", "optimization", "None"} << "ok"
                                    << " -b 128 -m m " << Settings{128, 2, 0} << " -b 128 -m m ";
    QTest::newRow("every list, Enter") << QStringList{"bitRate", "64", "mode", "Stereo", "optimization", "Speed"}
                                       << "enter" << " -b 64 -m s  -f " << Settings{64, 0, 1}
                                       << " -b 64 -m s  -f ";
    QTest::newRow("nothing picked, OK") << QStringList{} << "ok" << " -b 128 -m j  -h " << startUp << startUpOptions;
    QTest::newRow("320, Cancel") << QStringList{"bitRate", "320"} << "cancel" << " -b 320 -m j  -h " << startUp
                                 << startUpOptions;
    QTest::newRow("320, Esc") << QStringList{"bitRate", "320"} << "escape" << " -b 320 -m j  -h " << startUp
                              << startUpOptions;
    QTest::newRow("320, close box") << QStringList{"bitRate", "320"} << "close" << " -b 320 -m j  -h " << startUp
                                    << startUpOptions;
  }
  void picksAndClosing() {
    QFETCH(QStringList, picks);
    QFETCH(QString, closing);
    QFETCH(QString, preview);
    QFETCH(Settings, stored);
    QFETCH(QString, options);
    Open([&](TFormMP3Option& dialog) {
      const std::map<QString, QComboBox*> lists{
          {"bitRate", dialog.CmbBitRate}, {"mode", dialog.CmbMode}, {"optimization", dialog.CmbOptimization}};
      for (qsizetype i = 0; i + 1 < picks.size(); i += 2) Pick(lists.at(picks[i]), picks[i + 1]);
      QCOMPARE(dialog.LblLameOption->text(), preview);
      if (closing == "ok") dialog.BtnOk->click();
      if (closing == "enter") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      if (closing == "cancel") dialog.BtnCancel->click();
      if (closing == "escape") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      if (closing == "close") dialog.close();
    });
    QCOMPARE(SettingsOf(*form_), stored);
    QCOMPARE(QString::fromStdString(form_->LameOptions()), options);
  }

  // A cancelled pick is gone at the next opening; a stored one is what the next opening shows.
  void nextOpening() {
    Open([](TFormMP3Option& dialog) {
      Pick(dialog.CmbBitRate, "320");
      dialog.BtnCancel->click();
    });
    Open([](TFormMP3Option& dialog) {
      QCOMPARE(Shown(dialog), (QStringList{"128", "Joint stereo", "Quality", " -b 128 -m j  -h "}));
      Pick(dialog.CmbMode, "Mono");
      dialog.BtnOk->click();
    });
    Open([](TFormMP3Option& dialog) {
      QCOMPARE(Shown(dialog), (QStringList{"128", "Mono", "Quality", " -b 128 -m m  -h "}));
      dialog.BtnCancel->click();
    });
    QCOMPARE(SettingsOf(*form_), (Settings{128, 2, 2}));
  }

  // A bit rate that the list does not offer survives OK untouched: opening selected nothing and
  // changed nothing.
  void unofferedBitRateKeptByOk() {
    form_->SetMp3Options(100, form_->Mp3Mode(), form_->Mp3Optimization());
    Open([](TFormMP3Option& dialog) {
      Pick(dialog.CmbOptimization, "Speed");
      dialog.BtnOk->click();
    });
    QCOMPARE(SettingsOf(*form_), (Settings{100, 1, 1}));
    QCOMPARE(form_->LameOptions(), std::string(" -b 100 -m j  -f "));
  }

  // Selections made by code are not picks: they change neither the values nor the preview.
  void selectionByCodeIsNoPick() {
    dialog_->Load(128, 1, 2);
    dialog_->CmbBitRate->setCurrentIndex(0);
    dialog_->CmbMode->setCurrentIndex(0);
    dialog_->CmbOptimization->setCurrentIndex(0);
    QCOMPARE(dialog_->BitRate(), 128);
    QCOMPARE(dialog_->Mode(), 1);
    QCOMPARE(dialog_->Optimization(), 2);
    QCOMPARE(dialog_->LblLameOption->text(), QString(" -b 128 -m j  -h "));
  }
};

QTEST_MAIN(Mp3Option)
#include "tst_mp3_option.moc"
