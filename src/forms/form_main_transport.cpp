#include "forms/form_main.h"

// Record, pause/resume, stop and play, and the display timers, arrive with the transport.
void TFormMain::TbnRecordClick(QObject*) {}
void TFormMain::TbnStopClick(QObject*) {}
void TFormMain::TbnPauseClick(QObject*) {}
void TFormMain::TbnPlayClick(QObject*) {}
void TFormMain::TimerMediaTimer(QObject*) {}
void TFormMain::TimerProgressBarTimer(QObject*) {}
void TFormMain::OnWimData(TMessage&) {}
void TFormMain::OnMciNotify(TMessage&) {}
