#include "forms/form_main.h"

void TFormMain::TbnMP3OptionClick(QObject*) {}
