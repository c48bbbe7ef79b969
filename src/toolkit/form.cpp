#include "toolkit/form.h"

#include <QCoreApplication>
#include <QEvent>

#include "toolkit/cross_thread_handover.h"

namespace {
const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedMessageEvent : public QEvent {
 public:
  explicit PostedMessageEvent(const TMessage& message) : QEvent(kPostedMessage), message(message) {}
  TMessage message;
};
}  // namespace

TForm::TForm(QWidget* parent) : QWidget(parent), handle_(RegisterMessageTarget(this)) {}

TForm::~TForm() { UnregisterMessageTarget(handle_); }

void TForm::Dispatch(TMessage& message) {
  if (message.Msg == WM_CLOSE) Close();
}

void TForm::QueueMessage(const TMessage& message) {
  std::lock_guard handing(CrossThreadHandOver());
  QCoreApplication::postEvent(this, new PostedMessageEvent(message));
}

void TForm::customEvent(QEvent* event) {
  { std::lock_guard taken(CrossThreadHandOver()); }
  if (event->type() != kPostedMessage) return QWidget::customEvent(event);
  Dispatch(static_cast<PostedMessageEvent*>(event)->message);
}

TModalForm::TModalForm(QWidget* parent) : QDialog(parent) {}

int TModalForm::ShowModal() { return exec(); }
