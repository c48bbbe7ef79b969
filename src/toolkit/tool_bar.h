#pragma once
#include <QSize>
#include <QToolButton>
#include <QWidget>
#include <vector>

// A flat tool button whose hint is also its tooltip and its accessible name: only its picture
// shows, with a raised edge under the mouse, a sunken one while pressed and a dotted one when it
// has the keyboard's focus; its picture is the icon's hot one under the mouse.
class TToolButton : public QToolButton {
 public:
  explicit TToolButton(QWidget* parent);
  void SetHint(const QString& hint);
  QString Hint() const { return toolTip(); }
  int ImageIndex = -1;

 protected:
  // Enter presses a focused button as Space does.
  void keyPressEvent(QKeyEvent* event) override;
  // Drawn here rather than by a style sheet, which would be parsed for every button at start-up
  // and consulted at every repaint.
  void paintEvent(QPaintEvent* event) override;
};

// A flat tool bar that lays its buttons out in a row, or one per row, at a fixed button size.
class TToolBar : public QWidget {
 public:
  enum class Flow { Row, Column };
  TToolBar(QWidget* parent, QSize buttonSize, Flow flow, int borderWidth);

  TToolButton* AddButton(int imageIndex);
  QWidget* AddSeparator(int width);
  const std::vector<TToolButton*>& Buttons() const { return buttons_; }

 private:
  QPoint NextPlace() const;
  QSize buttonSize_;
  Flow flow_;
  int border_;
  int used_ = 0;  // pixels taken along the flow
  std::vector<TToolButton*> buttons_;
};
