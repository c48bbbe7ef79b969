#include "forms/dialog_layout.h"

#include <QDialog>
#include <QLabel>

void SetDialogFrame(QDialog* dialog, QSize clientSize) {
  dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  dialog->setFixedSize(clientSize);
  QFont font = dialog->font();
  font.setPixelSize(11);
  dialog->setFont(font);
}

QLabel* PlaceLabel(QWidget* parent, QPoint place) {
  auto* label = new QLabel(parent);
  label->move(place);
  return label;
}

QLabel* PlaceLabel(QWidget* parent, const QRect& place) {
  auto* label = new QLabel(parent);
  label->setGeometry(place);
  return label;
}
