// The input a take records from: named where its user looks, and its name kept while it is gone.
#include "core/format_catalogue.h"
#include "engine/mixer_access.h"
#include "forms/form_main.h"
#include "platform/wavein.h"
#include "toolkit/application.h"

namespace {
// ", input Microphone" for a device whose inputs are more than one, else "".
std::string InputOf(int32_t deviceId) {
  // Returns empty when the names can't be read, there are fewer than two, or the current source
  // can't be read or is out of range. For example, names {Microphone, Line In} with source 1 give
  // ", input Line In".
  std::vector<std::string> names;
  int source = -1;
  if (!GetMixerSourceNames(deviceId, names) || names.size() < 2 || !GetMixerSource(deviceId, source) ||
      source < 0 || static_cast<size_t>(source) >= names.size())
    return {};
  return ", input " + names[static_cast<size_t>(source)];
}
}  // namespace

// True only when a sound device is set and the capability query for FDeviceId reports no driver;
// other query errors don't count as gone.
bool TFormMain::DeviceGone() {
  WAVEINCAPSA caps{};
  return HasSoundDevice() && waveInGetDevCapsA(static_cast<UINT>(FDeviceId), &caps, sizeof caps) == MMSYSERR_NODRIVER;
}

void TFormMain::ShowInputInUse() {
  std::string text;
  if (HasSoundDevice()) {
    WAVEINDEVINFO info;
    const bool there = waveInGetDevInfo(static_cast<UINT>(FDeviceId), &info) == MMSYSERR_NOERROR;
    // FDeviceName is refreshed only while the device answers, so a gone device is shown under its
    // last known name.
    if (there) FDeviceName = info.name;
    // A zero FFormatFlag is shown as kFormatFlag4S16.
    const std::string format = FormatFlagName(FFormatFlag ? FFormatFlag : kFormatFlag4S16);
    text = there ? "Records from " + FDeviceName + InputOf(FDeviceId) + " in " + format
                 : "Would record from " + FDeviceName + ", which is not there now, in " + format;
  }
  FInputInUse = QString::fromStdString(text);
  ProgressBarVol->setToolTip(FInputInUse);
  // While a notice is up, the status label keeps the notice's detail; ShowStateStatus restores
  // FInputInUse once the notice ends.
  if (!TimerNotice->isActive()) {
    LblStatus->setToolTip(FInputInUse);
    LblStatus->setAccessibleDescription(FInputInUse);
  }
}

// TbnRecordClick calls this before creating a file; it returns true, after telling the user, so no
// take starts on a vanished input.
bool TFormMain::RefusedAsGoneInput() {
  if (!DeviceGone()) return false;
  Application->MessageBox("The sound input \"" + FDeviceName +
                              "\" is not there: it was unplugged or switched off. Plug it in again, or choose "
                              "another input in Settings.",
                          "Error", MB_ICONINFORMATION);
  return true;
}
