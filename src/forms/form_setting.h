#pragma once
#include "toolkit/form.h"

// The settings dialog: device, recording input and volume, format, folder, convert on completion.
class TFormSetting : public TModalForm {
 public:
  TFormSetting();
};

extern TFormSetting* FormSetting;
