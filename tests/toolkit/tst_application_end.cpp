// Once the main window has closed, nothing holds the program's end up: a modal window that a
// handler, or a form as it goes, still opens ends at once, not confirmed, and input still on its
// way reaches no window. So too when it closes while it is being created, as a request to end
// during start-up closes it while its creation handler shows a box.
#include <QPushButton>
#include <QtTest>

#include "toolkit/application.h"
#include "toolkit/form.h"

namespace {
// A form whose creation handler shows a box, as the main window's does when there is no sound card.
template <class Base>
class BoxOnCreate : public Base {
 public:
  void DoCreate() override {
    created = true;
    Application->MessageBox("There is no sound card", "Orvellis", MB_OK);
    boxEnded = true;
  }
  bool created = false;
  bool boxEnded = false;
};
}  // namespace

class ApplicationEnd : public QObject {
  Q_OBJECT
 private slots:
  void nothingHoldsTheEndUp() {
    TForm* main = nullptr;
    Application->CreateForm(main);
    auto* button = new QPushButton("Record", main);
    int clicks = 0;
    connect(button, &QPushButton::clicked, [&] { ++clicks; });
    int result = -1;
    bool handlerEnded = false;
    QTimer::singleShot(0, main, [&] {
      main->Close();
      QTest::mouseClick(button, Qt::LeftButton);
      TModalForm dialog(main);
      result = dialog.ShowModal();
      Application->MessageBox("After the end", "Error", MB_OK);
      handlerEnded = true;
    });
    // Should a window stay open after all, it is closed here, so the test fails instead of hanging.
    bool heldUp = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [&] {
      heldUp = true;
      if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->done(0);
    });
    watchdog.start(10000);
    Application->Run();
    QVERIFY(handlerEnded);
    QCOMPARE(result, mrNone);
    QCOMPARE(clicks, 0);
    Application->MessageBox("While the forms go", "Error", MB_OK);  // the event loop has ended by now
    QVERIFY(!heldUp);
    Application->DestroyForms();

    // The next run of the application gets its input again.
    QPushButton later("Record");
    connect(&later, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&later, Qt::LeftButton);
    QCOMPARE(clicks, 1);
  }

  void closedWhileBeingCreated() {
    BoxOnCreate<TForm>* main = nullptr;
    BoxOnCreate<TModalForm>* dialog = nullptr;
    int constructedCalls = 0;
    bool createdBeforeCall = false;
    Application->OnMainFormConstructed = [&] {
      ++constructedCalls;
      createdBeforeCall = main->created;
      QTimer::singleShot(0, main, [&] { main->Close(); });  // reaches the main window in its box's loop
    };
    bool heldUp = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [&] {
      heldUp = true;
      if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->done(0);
      QCoreApplication::exit(1);  // a Run that went on as usual
    });
    watchdog.start(10000);
    Application->CreateForm(main);
    Application->CreateForm(dialog);
    QCOMPARE(constructedCalls, 1);
    QVERIFY(!createdBeforeCall);
    QVERIFY(main->boxEnded);
    QVERIFY(dialog->boxEnded);
    Application->Run();
    QVERIFY(!main->isVisible());
    QVERIFY(!heldUp);
    Application->DestroyForms();
    Application->OnMainFormConstructed = nullptr;
  }
};

QTEST_MAIN(ApplicationEnd)
#include "tst_application_end.moc"
