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

  // The values to edit, loaded by the main window before showing: each list shows its value (none
  // where it is not offered), and the preview the options they give.
  void Load(int32_t bitRate, int32_t mode, int32_t optimization);
  // The values as edited, read back after OK.
  int32_t BitRate() const { return FBitRate; }
  int32_t Mode() const { return FMode; }
  int32_t Optimization() const { return FOptimization; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Shows the options that the three values give.
  void ShowLameOptions();

  std::array<int32_t, 14> FBitRates{};
  std::array<const char*, 3> FModeNames{};
  std::array<const char*, 3> FOptimizationNames{};
  int32_t FBitRate = 0;
  int32_t FMode = 0;
  int32_t FOptimization = 0;
  bool listsFitted_ = false;
};

extern TFormMP3Option* FormMP3Option;
