/*
 * Gives the recorder's dialogs a fixed-size frame and an 11-pixel font, and makes labels that show
 * plain text, placed at a point or in a fixed rectangle.
 */
#include "forms/dialog_layout.h"

#include <QDialog>
#include <QLabel>

void SetDialogFrame(QDialog* dialog, QSize clientSize) {
  dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  dialog->setFixedSize(clientSize);
  QFont font = dialog->font();
  // Only the size changes; the dialog keeps its font family, and its child widgets inherit this
  // font.
  font.setPixelSize(11);
  dialog->setFont(font);
}

namespace {
// Labels show paths and the encoder's own words: as text, never as markup.
QLabel* NewLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}
}  // namespace

QLabel* PlaceLabel(QWidget* parent, QPoint place) {
  auto* label = NewLabel(parent);
  label->move(place);
  return label;
}

QLabel* PlaceLabel(QWidget* parent, const QRect& place) {
  auto* label = NewLabel(parent);
  label->setGeometry(place);
  return label;
}
