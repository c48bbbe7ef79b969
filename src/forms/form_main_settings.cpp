#include "forms/form_main.h"

void TFormMain::TbnSettingClick(QObject*) {}
