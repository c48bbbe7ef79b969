// The MP3 Option button: load the dialog from the window's settings, store them back on OK.
#include <algorithm>

#include "forms/form_main.h"
#include "forms/form_mp3_option.h"

void TFormMain::TbnMP3OptionClick(QObject*) {
  TFormMP3Option& dialog = *FormMP3Option;
  // A bit rate that is not offered leaves the list without a selection.
  const auto offered = std::find(dialog.FBitRates.begin(), dialog.FBitRates.end(), FMp3BitRate);
  dialog.CmbBitRate->setCurrentIndex(static_cast<int>(offered - dialog.FBitRates.begin()));
  dialog.CmbMode->setCurrentIndex(FMp3Mode);
  dialog.CmbOptimization->setCurrentIndex(FMp3Optimization);
  dialog.FBitRate = FMp3BitRate;
  dialog.FMode = FMp3Mode;
  dialog.FOptimization = FMp3Optimization;
  dialog.ShowLameOptions();
  if (dialog.ShowModal() != mrOk) return;
  SetMp3Options(dialog.FBitRate, dialog.FMode, dialog.FOptimization);
}
