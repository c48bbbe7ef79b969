#pragma once
#include "toolkit/form.h"

// The About box.
class TFormAboutBox : public TModalForm {
 public:
  TFormAboutBox();
};

extern TFormAboutBox* FormAboutBox;
