#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/mci_devices.h"

// Media control on the virtual sound card: a test names the files that can be played and their
// lengths, moves the clock (which brings a playing file to its end and its notice), and makes
// any command fail.
class VirtualMci final : public MciDevices {
 public:
  // Playable files by path, with their length in milliseconds; any other file cannot be opened.
  std::map<std::string, DWORD> fileLengths;

  // Every command of this kind fails with code; 0 clears it.
  void Fail(UINT command, MCIERROR code);

  struct Sent {
    MCIDEVICEID device;
    UINT command;
    DWORD_PTR flags;
    DWORD_PTR callback;  // the record's dwCallback
  };
  std::vector<Sent> sent;  // every command received, failed ones too

  // Time passes: playing files move on, and one that reaches its end announces it.
  void Advance(int ms);

  MCIERROR SendCommand(MCIDEVICEID device, UINT command, DWORD_PTR flags, DWORD_PTR params) override;

 protected:
  MCIERROR OpenMedia(const std::string& path, std::unique_ptr<MciMedia>& media) override;

 private:
  class Media;
  std::map<UINT, MCIERROR> failures_;
};
