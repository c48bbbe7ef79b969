#pragma once
#include <QPoint>
#include <functional>

class QWidget;

// The class library's mouse events for any widget: entering and leaving, a click (the left button
// pressed and released over the widget), and a button going down or the mouse moving, with the
// buttons held and the place in the widget. Events without a handler are left to the widget.
struct TMouseEvents {
  std::function<void()> OnMouseEnter = nullptr;
  std::function<void()> OnMouseLeave = nullptr;
  std::function<void()> OnClick = nullptr;
  std::function<void(Qt::MouseButtons, QPoint)> OnMouseDown = nullptr;
  std::function<void(Qt::MouseButtons, QPoint)> OnMouseMove = nullptr;
};

// The handlers stay with the widget for its life. A move handler receives moves with no button
// held too.
void HookMouseEvents(QWidget* widget, TMouseEvents events);
