/*
 * Draws flat, icon-only tool buttons and places them on a bar at fixed positions. TToolBar creates
 * each button or separator as its own child at the next free spot along its row or column, then
 * advances a running pixel count. Items therefore appear in the order they are added and are never
 * moved afterwards. Each TToolButton paints its own frame and icon from its enabled, hover,
 * pressed and focus state.
 */
#include "toolkit/tool_bar.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

TToolButton::TToolButton(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  setFocusPolicy(Qt::TabFocus);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TToolButton::keyPressEvent(QKeyEvent* event) {
  // A disabled button lets Enter fall through to the base handler, so it never clicks.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
    click();
    return;
  }
  QToolButton::keyPressEvent(event);
}

void TToolButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the 1-pixel stroke on pixel centres, so antialiasing keeps the edge
  // sharp instead of smearing it over two pixels.
  const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath outline;
  outline.addRoundedRect(edge, 4, 4);
  const bool pressed = isDown(), hot = isEnabled() && underMouse();
  if (pressed || hot) {
    const QColor light(0xB7, 0xCD, 0xE3), dark(0x2E, 0x50, 0x74);
    painter.fillPath(outline, pressed ? QColor(0, 0, 0, 24) : QColor(255, 255, 255, 24));
    painter.strokePath(outline, pressed ? light : dark);
    // The top and left edges catch the light when raised, the bottom and right when sunken.
    painter.save();
    // The triangle covers the top-left half of the button, so this second stroke recolours only
    // the top and left edges drawn by the first.
    painter.setClipRegion(QRegion(QPolygon({QPoint(0, 0), QPoint(width(), 0), QPoint(0, height())})));
    painter.strokePath(outline, pressed ? dark : light);
    painter.restore();
  } else if (hasFocus()) {
    painter.strokePath(outline, QPen(Qt::white, 1, Qt::DotLine));
  }
  // hot already requires the button to be enabled, so a disabled button under the mouse still gets
  // the Disabled picture.
  const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled : hot ? QIcon::Active : QIcon::Normal;
  // Centred by integer halves: a 32x32 button with a 24x24 icon draws it at (4, 4).
  icon().paint(&painter, QRect(QPoint(0, 0), iconSize()).translated((width() - iconSize().width()) / 2,
                                                                  (height() - iconSize().height()) / 2),
               Qt::AlignCenter, mode);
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
  // Separators advance used_ by their own width but are not kept in buttons_, so Buttons() lists
  // only the buttons.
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
