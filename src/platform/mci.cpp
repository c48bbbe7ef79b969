#include "platform/mci.h"

#include <atomic>

namespace {
std::atomic<MciDriver*> installed{nullptr};
}

void InstallMciDriver(MciDriver* driver) { installed = driver; }

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT command, DWORD_PTR flags, DWORD_PTR params) {
  MciDriver* driver = installed;
  return driver ? driver->SendCommand(device, command, flags, params) : MCIERR_CANNOT_LOAD_DRIVER;
}

BOOL mciGetErrorStringA(MCIERROR error, char* text, UINT size) {
  MciDriver* driver = installed;
  return driver ? driver->GetErrorString(error, text, size) : 0;
}
