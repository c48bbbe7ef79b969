#include "support/modal_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QPointer>

#include "toolkit/application.h"

ModalDriver::ModalDriver() {
  connect(&timer_, &QTimer::timeout, this, &ModalDriver::Poll);
  timer_.start(10);
}

ModalDriver::~ModalDriver() = default;

void ModalDriver::OnNextDialog(std::function<void(QWidget*)> action) { actions_.push_back(std::move(action)); }

void ModalDriver::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) return;
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    QWidget* main = Application->MainForm();
    messages.push_back({box->text(), box->windowTitle(), box->icon(), main && main->isVisible(), box->textFormat()});
    // Questions (an overwrite prompt) are answered Yes; everything else with its OK button.
    QAbstractButton* answer = box->button(QMessageBox::Yes);
    if (!answer) answer = box->button(QMessageBox::Ok);
    if (!answer && !box->buttons().isEmpty()) answer = box->buttons().first();
    if (answer) answer->click();
    return;
  }
  if (modal == lastDialog_) return;
  lastDialog_ = modal;
  modal->installEventFilter(this);  // a dialog shown again later is a new opening
  if (actions_.empty()) {
    ++unanswered_;
    return;
  }
  auto action = std::move(actions_.front());
  actions_.pop_front();
  // Run from the event loop rather than inside this poll, so that a box the action opens (an
  // overwrite question) is answered by later polls.
  QTimer::singleShot(0, modal, [action = std::move(action), modal] { action(modal); });
}

bool ModalDriver::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide && watched == lastDialog_) {
    watched->removeEventFilter(this);
    lastDialog_ = nullptr;
  }
  return QObject::eventFilter(watched, event);
}

std::function<void(QWidget*)> ModalDriver::ChooseFile(const QString& path) {
  return [path](QWidget* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    QVERIFY2(files, "expected a file dialog");
    // Typed into the name field and confirmed with Enter, as a person does.
    auto* name = files->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(name);
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
  };
}

std::function<void(QWidget*)> ModalDriver::PressEscape() {
  return [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); };
}
