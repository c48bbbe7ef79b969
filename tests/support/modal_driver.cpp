#include "support/modal_driver.h"

#include <QAbstractButton>
#include <QApplication>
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
    messages.push_back({box->text(), box->windowTitle(), box->icon(), main && main->isVisible()});
    box->button(QMessageBox::Ok)->click();
    return;
  }
  if (modal == lastDialog_) return;
  lastDialog_ = modal;
  if (actions_.empty()) {
    ++unanswered_;
    return;
  }
  auto action = std::move(actions_.front());
  actions_.pop_front();
  action(modal);
}
