/*
 * Forwards the PCM WAV check to whichever driver is installed.
 */
#include "platform/wave_file_check.h"

#include "platform/installed_driver.h"

namespace {
InstalledDriver<WaveFileCheckDriver> installed;
}

void InstallWaveFileCheckDriver(WaveFileCheckDriver* driver) { installed.Install(driver); }

bool CheckPcmWaveFile(const std::string& path, std::string& why) {
  // Set before the call so that, with no driver installed, the false answer comes with this
  // reason.
  why = "No reader of sound files is installed.";
  return installed.Call(false, &WaveFileCheckDriver::CheckPcmWaveFile, path, why);
}
