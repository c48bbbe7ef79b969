/*
 * Forwards the media control calls to the installed driver through one atomic slot, so a driver
 * may be installed while other threads call in.
 */
#include "platform/mci.h"

#include "platform/installed_driver.h"

namespace {
InstalledDriver<MciDriver> installed;
}

void InstallMciDriver(MciDriver* driver) { installed.Install(driver); }

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT command, DWORD_PTR flags, DWORD_PTR params) {
  return installed.Call(MCIERR_CANNOT_LOAD_DRIVER, &MciDriver::SendCommand, device, command, flags, params);
}

BOOL mciGetErrorStringA(MCIERROR error, char* text, UINT size) {
  return installed.Call(0, &MciDriver::GetErrorString, error, text, size);
}
