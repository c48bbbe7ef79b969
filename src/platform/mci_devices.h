#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/mci.h"

// One opened file on a playback device.
class MciMedia {
 public:
  virtual ~MciMedia() = default;
  // Plays from the current position to the end; atEnd runs once when the end is reached, or the
  // device failed (on any thread). Playing a paused medium resumes it.
  virtual MCIERROR Play(std::function<void()> atEnd) = 0;
  virtual MCIERROR Pause() = 0;
  virtual MCIERROR Resume() = 0;
  virtual DWORD PositionMs() = 0;
  virtual DWORD LengthMs() = 0;
  // Whether the play ended because the device failed, not at the end of the file; may be asked
  // from atEnd.
  virtual bool Failed() const { return false; }
};

// What the media control drivers share: reading the command records, device ids, the end notice
// posted to the window named at play, error texts. A driver opens the files.
class MciDevices : public MciDriver {
 public:
  MCIERROR SendCommand(MCIDEVICEID device, UINT command, DWORD_PTR flags, DWORD_PTR params) override;
  BOOL GetErrorString(MCIERROR error, char* text, UINT size) override;

  size_t OpenDeviceCount();

 protected:
  ~MciDevices() override;
  virtual MCIERROR OpenMedia(const std::string& path, std::unique_ptr<MciMedia>& media) = 0;
  // Visits every open device's medium.
  void ForEachMedia(const std::function<void(MciMedia&)>& visit);

 private:
  MCIERROR Open(DWORD_PTR flags, MCI_OPEN_PARMSA* params);
  MCIERROR Status(MciMedia& media, DWORD_PTR flags, MCI_STATUS_PARMS* params);

  std::mutex mutex_;
  std::map<MCIDEVICEID, std::unique_ptr<MciMedia>> devices_;
  MCIDEVICEID lastDevice_ = 0;
};
