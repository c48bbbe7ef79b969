#include "forms/form_setting.h"

TFormSetting* FormSetting = nullptr;

TFormSetting::TFormSetting() {}
