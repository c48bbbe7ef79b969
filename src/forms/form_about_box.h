#pragma once
#include <QFrame>
#include <QLabel>

#include "toolkit/bit_btn.h"
#include "toolkit/form.h"

// The About box: the program's icon, name, version, rights line and notice, and an OK button.
class TFormAboutBox : public TModalForm {
 public:
  TFormAboutBox();

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Copyright;
  QLabel* Comments;
  TBitBtn* BtnOk;
};

extern TFormAboutBox* FormAboutBox;
