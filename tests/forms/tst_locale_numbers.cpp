// ctest-labels: threads
// The byte rate in Settings and the size of a running take are written with the English marks
// of the program's fixed texts ("44.100 kHz"), a decimal point and commas between the thousands,
// whatever language the desktop is set to: one meaning for a point in every window.
#include <QtTest>

#include "forms/form_setting.h"
#include "support/main_window_on_card.h"

class LocaleNumbers : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { QLocale::setDefault(QLocale::system()); }

  void rateAndSize_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("size");
    QTest::newRow("no language set") << QLocale::c() << "10.094 MB/min" << "1,232 KBytes  ";
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "10.094 MB/min"
                             << "1,232 KBytes  ";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "10.094 MB/min" << "1,232 KBytes  ";
    QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << "10.094 MB/min" << "1,232 KBytes  ";
  }
  void rateAndSize() {
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    TFormSetting settings;
    settings.DoCreate();
    settings.ShowByteRate(2, 16, 44100);
    QTEST(settings.LblByteRate->text(), "rate");

    MainWindowOnCard window;
    window.form->TbnRecord->click();
    for (int ms = 0; ms < 7000; ms += 10) {
      window.card.Advance(10);
      QCoreApplication::sendPostedEvents();
    }
    window.form->TimerMediaTimer(nullptr);  // the full buffers of 7 s at 44.1 kHz 16-bit stereo: 1,232,896 bytes
    QTEST(window.form->LblSize->text(), "size");
    window.form->TbnStop->click();
  }
};

QTEST_MAIN(LocaleNumbers)
#include "tst_locale_numbers.moc"
