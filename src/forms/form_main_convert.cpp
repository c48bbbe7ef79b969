#include "forms/form_main.h"

void TFormMain::TbnConvertClick(QObject*) {}
void TFormMain::TbnWaveToMp3Click(QObject*) {}
