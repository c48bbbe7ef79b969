#include "forms/form_about_box.h"
#include "forms/form_main.h"
#include "toolkit/application.h"

void TFormMain::ImageTitleMouseMove(QObject*, Qt::MouseButtons, int, int) {}
void TFormMain::LblWebMouseEnter(QObject*) {}
void TFormMain::LblWebMouseLeave(QObject*) {}
void TFormMain::LblMailMouseEnter(QObject*) {}
void TFormMain::LblMailMouseLeave(QObject*) {}
void TFormMain::LblWebClick(QObject*) {}
void TFormMain::LblMailClick(QObject*) {}
void TFormMain::TbnHelpClick(QObject*) {}

void TFormMain::TbnMinimizeClick(QObject*) { Application->Minimize(); }
void TFormMain::TbnExitClick(QObject*) { Close(); }
void TFormMain::TbnAboutClick(QObject*) { FormAboutBox->ShowModal(); }
