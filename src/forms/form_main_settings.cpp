#include "core/paths.h"
#include "engine/mixer_access.h"
#include "forms/form_main.h"
#include "forms/form_setting.h"

void TFormMain::TbnSettingClick(QObject*) {
  TFormSetting& dialog = *FormSetting;
  // A device that appears while the dialog is open is not the dialog's choice.
  const bool hadDevice = HasSoundDevice();
  dialog.ShowDevices(hadDevice ? FDeviceId : -1);
  if (hadDevice) {
    // A mixer whose inputs cannot be read keeps the dialog closed, as long as its device is there:
    // when the device chosen is gone, or no device is there at all, another can still be chosen.
    if (!dialog.ShowInputs() && dialog.DeviceListed()) return;
    dialog.ShowSelectedInput();
    dialog.ShowSourceVolume();
    dialog.ShowFormats(FFormatFlag);
    dialog.ShowByteRate(FChannels, FBitsPerSample, FSampleRate);
  }
  dialog.ChkConvertMP3->setChecked(FConvertToMp3);
  dialog.ShowFolder(FDefaultDir);

  if (dialog.ShowModal() != mrOk) return;
  if (hadDevice) {
    SetMixerSource(dialog.Device(), dialog.Source());  // a mixer that refuses keeps its input
    SetRecordingDevice(dialog.Device(), dialog.Format());
  }
  SetConvertToMp3(dialog.ChkConvertMP3->isChecked());
  SetDefaultDir(IncludeTrailingSlash(dialog.Folder()));
}
