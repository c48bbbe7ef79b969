#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <cstdint>
#include <string>

#include "toolkit/bit_btn.h"
#include "toolkit/form.h"
#include "toolkit/labeled_edit.h"

// The settings dialog: device, recording input and volume, format, folder, convert on completion.
// The main window fills it and applies its result (TFormMain::TbnSettingClick); the input and the
// volume go to the mixer.
class TFormSetting : public TModalForm {
 public:
  TFormSetting();

  void DoCreate() override { FormCreate(this); }

  // Components
  QLabel* LblDevice;
  QComboBox* CmbDevice;  // each item carries its mixer id
  QLabel* LblMix;
  QComboBox* CmbMixer;
  QLabel* LblVolume;
  QSlider* TbrVolume;
  QLabel* LblFormat;
  QComboBox* CmbFormat;  // each item carries its format flag
  TLabeledEdit* LblByteRate;
  QCheckBox* ChkConvertMP3;
  TLabeledEdit* LblDefaultDir;
  QPushButton* BtnDefaultDir;
  TBitBtn* BtnOk;
  TBitBtn* BtnCancel;

  // Event handlers
  void FormCreate(QObject* sender);
  void CmbDeviceChange(QObject* sender);
  void CmbMixerChange(QObject* sender);
  void TbrVolumeChange(QObject* sender);
  void CmbFormatChange(QObject* sender);
  void BtnDefaultDirClick(QObject* sender);

  // Filling, for the main window and the handlers above.
  void ShowDevices(int32_t device);  // FDevice from now on, then as below; -1: none, and no handler acts
  // The devices' whole names in the desktop's order, FDevice chosen, or the default input when
  // FDevice is gone; nothing while FDevice is -1.
  void ShowDevices();
  bool DeviceListed() const;  // FDevice is there to be chosen
  // The devices there now, while the dialog is open: when the one chosen went, the default's
  // inputs, volume and formats.
  void DevicesChanged();
  bool ShowInputs();         // the inputs of FDevice; false, with none listed, when unreadable
  void ShowSelectedInput();  // the input of FDevice that is on, into FSource
  void ShowSourceVolume();   // the fader of input FSource; disabled when it cannot be read
  void ShowFormats(uint32_t current);  // the formats of FDevice, `current` chosen when listed
  void ShowByteRate(int channels, int bitsPerSample, int sampleRate);
  void ShowByteRate(uint32_t flag);
  void ShowFolder(const std::string& folder);  // into FFolder, and LblDefaultDir as far as its text can

  // The choices, which the main window reads after OK.
  int32_t Device() const { return FDevice; }
  int32_t Source() const { return FSource; }
  uint32_t Format() const { return FFormat; }
  const std::string& Folder() const { return FFolder; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  int32_t FDevice = 0;
  int32_t FSource = 0;
  uint32_t FFormat = 0;
  std::string FFolder;  // for new recordings: its path's bytes, which a text may not hold

  void BuildLayout();
  void ConnectHandlers();
  // Inputs, volume, formats and byte rate of FDevice, as a device is chosen.
  void ShowDevice();
};

extern TFormSetting* FormSetting;
