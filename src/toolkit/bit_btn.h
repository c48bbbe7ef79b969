#pragma once
#include <QPushButton>

// The class library's standard dialog buttons: a caption, a glyph drawn beside it and a modal
// result that a click hands to the dialog the button is in. bkOK is the default button (Enter).
enum TBitBtnKind { bkOK, bkCancel };

class TBitBtn : public QPushButton {
 public:
  TBitBtn(QWidget* parent, TBitBtnKind kind);
  const int ModalResult;
};
