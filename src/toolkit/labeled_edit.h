#pragma once
#include <QLabel>
#include <QLineEdit>

// An edit box with its own label above it, as the class library's labelled edit: the label
// stands 3 pixels above the box and moves with it.
class TLabeledEdit : public QLineEdit {
 public:
  explicit TLabeledEdit(QWidget* parent);

  // Places the box; the label goes above it.
  void Place(const QRect& box);

  QLabel* const EditLabel;
};
