// The MP3 Option button: load the dialog from the window's settings, store them back on OK.
#include "forms/form_main.h"
#include "forms/form_mp3_option.h"

void TFormMain::TbnMP3OptionClick(QObject*) {
  TFormMP3Option& dialog = *FormMP3Option;
  dialog.Load(FMp3BitRate, FMp3Mode, FMp3Optimization);
  if (dialog.ShowModal() != mrOk) return;
  SetMp3Options(dialog.BitRate(), dialog.Mode(), dialog.Optimization());
}
