#include "forms/form_main.h"

void TFormMain::TbnSaveClick(QObject*) {}
void TFormMain::TbnRemoveClick(QObject*) {}
