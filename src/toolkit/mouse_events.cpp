/*
 * HookMouseEvents installs a filter object parented to the widget, so the filter goes when the
 * widget goes. The filter turns Qt's enter, leave, press, release and move events into calls to
 * whichever TMouseEvents handlers are set. It never consumes an event.
 */
#include "toolkit/mouse_events.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {
class MouseEventHook : public QObject {
 public:
  MouseEventHook(QWidget* widget, TMouseEvents events) : QObject(widget), events_(std::move(events)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
      case QEvent::Enter:
        if (events_.OnMouseEnter) events_.OnMouseEnter();
        break;
      case QEvent::Leave:
        if (events_.OnMouseLeave) events_.OnMouseLeave();
        break;
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A left press is remembered so that a release counts as a click only when the press began
        // on this widget.
        if (mouse->button() == Qt::LeftButton) leftPressed_ = true;
        if (events_.OnMouseDown) events_.OnMouseDown(mouse->buttons(), mouse->position().toPoint());
        break;
      }
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) break;
        // Both the press and the release must fall on the widget: pressing, dragging out and
        // releasing gives no click.
        const bool click = leftPressed_ && widget->rect().contains(mouse->position().toPoint());
        // The flag is cleared on every left release, whether or not it was a click.
        leftPressed_ = false;
        if (click && events_.OnClick) events_.OnClick();
        break;
      }
      case QEvent::MouseMove:
        if (events_.OnMouseMove) {
          auto* mouse = static_cast<QMouseEvent*>(event);
          events_.OnMouseMove(mouse->buttons(), mouse->position().toPoint());
        }
        break;
      default:
        break;
    }
    // The base filter returns false, so the widget still receives every event.
    return QObject::eventFilter(watched, event);
  }

 private:
  TMouseEvents events_;
  bool leftPressed_ = false;
};
}  // namespace

void HookMouseEvents(QWidget* widget, TMouseEvents events) {
  // Without mouse tracking, Qt sends moves only while a button is held.
  if (events.OnMouseMove) widget->setMouseTracking(true);
  widget->installEventFilter(new MouseEventHook(widget, std::move(events)));
}
