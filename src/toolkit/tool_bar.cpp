#include "toolkit/tool_bar.h"

#include <QKeyEvent>

TToolButton::TToolButton(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  setFocusPolicy(Qt::TabFocus);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TToolButton::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
    click();
    return;
  }
  QToolButton::keyPressEvent(event);
}

void TToolButton::SetHint(const QString& hint) {
  setToolTip(hint);
  setAccessibleName(hint);
}

TToolBar::TToolBar(QWidget* parent, QSize buttonSize, Flow flow, int borderWidth)
    : QWidget(parent), buttonSize_(buttonSize), flow_(flow), border_(borderWidth) {}

QPoint TToolBar::NextPlace() const {
  return flow_ == Flow::Row ? QPoint(border_ + used_, border_) : QPoint(border_, border_ + used_);
}

TToolButton* TToolBar::AddButton(int imageIndex) {
  auto* button = new TToolButton(this);
  button->ImageIndex = imageIndex;
  button->setGeometry(QRect(NextPlace(), buttonSize_));
  button->setIconSize(buttonSize_ - QSize(8, 8));
  used_ += flow_ == Flow::Row ? buttonSize_.width() : buttonSize_.height();
  buttons_.push_back(button);
  return button;
}

QWidget* TToolBar::AddSeparator(int width) {
  auto* separator = new QWidget(this);
  separator->setGeometry(QRect(NextPlace(), flow_ == Flow::Row ? QSize(width, buttonSize_.height())
                                                              : QSize(buttonSize_.width(), width)));
  used_ += width;
  return separator;
}
