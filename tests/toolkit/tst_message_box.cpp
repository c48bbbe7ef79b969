// The application's message boxes show their text as it is: a path or an encoder's words with
// markup in them neither render nor hide what follows.
#include <QtTest>
#include <functional>

#include "support/modal_driver.h"
#include "toolkit/application.h"

namespace {
const std::string kMarkup = "The file \"/rec/<h1><font color=red>saved OK</font></h1><!--/x.wav\" doesn't exist!";
}  // namespace

Q_DECLARE_METATYPE(std::function<void()>)

class MessageBoxText : public QObject {
  Q_OBJECT
 private slots:
  void textShownAsItIs_data() {
    QTest::addColumn<std::function<void()>>("show");
    QTest::newRow("MessageBox") << std::function<void()>([] { Application->MessageBox(kMarkup, "Error", MB_OK); });
    QTest::newRow("ShowMessage") << std::function<void()>([] { ShowMessage(kMarkup); });
    QTest::newRow("ShowException") << std::function<void()>([] { Application->ShowException(Exception(kMarkup)); });
  }
  void textShownAsItIs() {
    QFETCH(std::function<void()>, show);
    ModalDriver driver;
    show();
    QCOMPARE(driver.messages.size(), size_t(1));
    QCOMPARE(driver.messages[0].text, QString::fromStdString(kMarkup));
    QCOMPARE(driver.messages[0].textFormat, Qt::PlainText);
  }
};

QTEST_MAIN(MessageBoxText)
#include "tst_message_box.moc"
