#pragma once
#include <QComboBox>
#include <QLabel>
#include <array>
#include <cstdint>

#include "toolkit/bit_btn.h"
#include "toolkit/form.h"

// The MP3 Option dialog: bit rate, channel mode and speed/quality, with a preview of the encoder
// options that OK would store.
class TFormMP3Option : public TModalForm {
 public:
  TFormMP3Option();

  void DoCreate() override { FormCreate(this); }

  // Components
  QComboBox* CmbOptimization;
  QLabel* LblOptimization;
  QComboBox* CmbBitRate;
  QLabel* LblBitRate;
  QLabel* LblMode;
  QComboBox* CmbMode;
  TBitBtn* BtnOk;
  TBitBtn* BtnCancel;
  QLabel* LblLameOption;
  QLabel* LblLameTitle;

  // Event handlers; the three changes run only when the user picks an item.
  void FormCreate(QObject* sender);
  void CmbBitRateChange(QObject* sender);
  void CmbModeChange(QObject* sender);
  void CmbOptimizationChange(QObject* sender);

  std::array<int32_t, 14> FBitRates{};
  std::array<const char*, 3> FModeNames{};
  std::array<const char*, 3> FOptimizationNames{};
  // The values being edited: loaded by the main window before showing, read back after OK.
  int32_t FBitRate = 0;
  int32_t FMode = 0;
  int32_t FOptimization = 0;

  // Shows the options that the three values give.
  void ShowLameOptions();

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TFormMP3Option* FormMP3Option;
