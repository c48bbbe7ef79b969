#include "toolkit/form.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

namespace {
const QEvent::Type kHandleWaiting = static_cast<QEvent::Type>(QEvent::registerEventType());
}  // namespace

TForm::TForm(QWidget* parent) : QWidget(parent), handle_(RegisterMessageTarget(this)) {
  if (auto* dispatcher = QAbstractEventDispatcher::instance(thread())) {
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TForm::PostWaiting);
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, &TForm::PostWaiting);
  }
}

TForm::~TForm() { UnregisterMessageTarget(handle_); }

void TForm::Dispatch(TMessage& message) {
  if (message.Msg == WM_CLOSE) Close();
}

// The messages wait here rather than in Qt's queue, under a lock the thread sanitizer sees, so
// that what a message points to is handed over with it.
void TForm::QueueMessage(const TMessage& message, bool unhurried) {
  std::lock_guard lock(waitingMutex_);
  const auto now = std::chrono::steady_clock::now();
  if (waiting_.empty()) waitingSince_ = now;
  waiting_.push_back(message);
  if (handlingPosted_) return;
  // Posting from the GUI thread wakes nothing.
  if (unhurried && std::this_thread::get_id() != owner_ && now - waitingSince_ < kLongestUnhurriedWait) return;
  PostHandleWaiting();
}

void TForm::PostWaiting() {
  std::lock_guard lock(waitingMutex_);
  if (!waiting_.empty() && !handlingPosted_) PostHandleWaiting();
}

void TForm::PostHandleWaiting() {
  handlingPosted_ = true;
  QCoreApplication::postEvent(this, new QEvent(kHandleWaiting));
}

// A message box, or anything else that handles events while a message is dispatched, finds an
// event for the next one and handles the rest in order.
void TForm::customEvent(QEvent* event) {
  if (event->type() != kHandleWaiting) return QWidget::customEvent(event);
  {
    std::lock_guard lock(waitingMutex_);
    handlingPosted_ = false;
  }
  for (;;) {
    TMessage message;
    {
      std::lock_guard lock(waitingMutex_);
      if (waiting_.empty()) return;
      message = waiting_.front();
      waiting_.pop_front();
      if (!waiting_.empty() && !handlingPosted_) PostHandleWaiting();
    }
    Dispatch(message);
  }
}

bool TForm::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::Show:
      // The window system's side of it: whether it is mapped and on the workspace shown.
      if (QWindow* window = windowHandle()) window->installEventFilter(this);
      [[fallthrough]];
    case QEvent::Hide:
    case QEvent::WindowStateChange: CheckExposed(); break;
    default: break;
  }
  return handled;
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && watched == windowHandle()) CheckExposed();
  return QWidget::eventFilter(watched, event);
}

void TForm::CheckExposed() {
  const bool exposed = isVisible() && !isMinimized() && windowHandle() && windowHandle()->isExposed();
  if (exposed == exposed_) return;
  exposed_ = exposed;
  ExposedChanged();
}

TModalForm::TModalForm(QWidget* parent) : QDialog(parent) {}

int TModalForm::ShowModal() { return exec(); }
