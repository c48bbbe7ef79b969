/*
 * Creates an edit box with a label beside it, buddied to the box. Place puts the label 13 pixels
 * tall, 3 pixels above the box.
 */
#include "toolkit/labeled_edit.h"

namespace {
constexpr int kLabelSpacing = 3;
constexpr int kLabelHeight = 13;
}  // namespace

TLabeledEdit::TLabeledEdit(QWidget* parent) : QLineEdit(parent), EditLabel(new QLabel(parent)) {
  EditLabel->setBuddy(this);
}

void TLabeledEdit::Place(const QRect& box) {
  setGeometry(box);
  EditLabel->setGeometry(box.left(), box.top() - kLabelHeight - kLabelSpacing, box.width(), kLabelHeight);
}
