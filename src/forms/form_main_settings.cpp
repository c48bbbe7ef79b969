#include "core/format_catalogue.h"
#include "core/paths.h"
#include "engine/mixer_access.h"
#include "forms/form_main.h"
#include "forms/form_setting.h"

void TFormMain::TbnSettingClick(QObject*) {
  TFormSetting& dialog = *FormSetting;
  // A device that appears while the dialog is open is not the dialog's choice.
  const bool hadDevice = FDeviceId >= 0;
  if (!hadDevice) {
    dialog.FDevice = -1;
  } else {
    dialog.FDevice = FDeviceId;
    dialog.ShowDevices();
    // A mixer whose inputs cannot be read keeps the dialog closed.
    if (!dialog.ShowInputs()) return;
    dialog.ShowSelectedInput();
    dialog.ShowSourceVolume();
    dialog.ShowFormats(FFormatFlag);
    dialog.ShowByteRate(FChannels, FBitsPerSample, FSampleRate);
  }
  dialog.ChkConvertMP3->setChecked(FConvertToMp3);
  dialog.ShowFolder(FDefaultDir);

  if (dialog.ShowModal() != mrOk) return;
  if (hadDevice) {
    FDeviceId = dialog.FDevice;
    SetMixerSource(FDeviceId, dialog.FSource);  // a mixer that refuses keeps its input
    FFormatFlag = dialog.FFormat;
    DecodeFormatFlag(FFormatFlag, FChannels, FBitsPerSample, FSampleRate);
    ShowFormatLabels();
  }
  FConvertToMp3 = dialog.ChkConvertMP3->isChecked();
  FDefaultDir = IncludeTrailingSlash(dialog.FFolder);
}
