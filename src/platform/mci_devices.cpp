/*
 * Keeps the open media under device ids and dispatches each command to its medium under one mutex.
 * Open asks the derived driver's OpenMedia for a medium and gives it the next id; play, pause,
 * resume, status and close then find it by that id. A play with MCI_NOTIFY posts MM_MCINOTIFY to
 * the window given in dwCallback when the medium reports its end.
 */
#include "platform/mci_devices.h"

#include <cstring>

#include "platform/window_messages.h"

namespace {
// Codes missing from this table have no text, and GetErrorString then answers false.
const char* ErrorText(MCIERROR error) {
  switch (error) {
    case MCIERR_INVALID_DEVICE_ID: return "The media device is not open.";
    case MCIERR_UNRECOGNIZED_COMMAND: return "The media device does not know this command.";
    case MCIERR_HARDWARE: return "The sound output device cannot play now; it may be missing or in use.";
    case MCIERR_CANNOT_LOAD_DRIVER: return "No media playback driver is installed.";
    case MCIERR_MISSING_PARAMETER: return "The media command lacks a parameter it needs.";
    case MCIERR_UNSUPPORTED_FUNCTION: return "The media device cannot do this.";
    case MCIERR_FILE_NOT_FOUND: return "The file to play was not found.";
    case MCIERR_INTERNAL: return "The media device failed.";
    case MCIERR_INVALID_FILE: return "No media device can play this file: it is not a sound file of a known kind.";
    case MCIERR_FILE_READ: return "The file to play cannot be read: its permissions do not let Orvellis read it.";
    default: return nullptr;
  }
}
}  // namespace

MciDevices::~MciDevices() = default;

MCIERROR MciDevices::SendCommand(MCIDEVICEID device, UINT command, DWORD_PTR flags, DWORD_PTR params) {
  std::lock_guard lock(mutex_);
  // Open has no device id yet, so it is handled before the id lookup.
  if (command == MCI_OPEN) return Open(flags, reinterpret_cast<MCI_OPEN_PARMSA*>(params));
  const auto found = devices_.find(device);
  if (found == devices_.end()) return MCIERR_INVALID_DEVICE_ID;
  MciMedia& media = *found->second;
  switch (command) {
    case MCI_PLAY: {
      const auto* play = reinterpret_cast<const MCI_PLAY_PARMS*>(params);
      std::function<void()> atEnd = [] {};
      if ((flags & MCI_NOTIFY) && play)
        atEnd = [window = static_cast<HWND>(play->dwCallback), device, &media] {
          PostMessage(window, MM_MCINOTIFY, media.Failed() ? MCI_NOTIFY_FAILURE : MCI_NOTIFY_SUCCESSFUL,
                      static_cast<LPARAM>(device));
        };
      return media.Play(std::move(atEnd));
    }
    case MCI_PAUSE: return media.Pause();
    case MCI_RESUME: return media.Resume();
    case MCI_STATUS: return Status(media, flags, reinterpret_cast<MCI_STATUS_PARMS*>(params));
    // Erasing destroys the medium, which the map owns.
    case MCI_CLOSE: devices_.erase(found); return 0;
    default: return MCIERR_UNRECOGNIZED_COMMAND;
  }
}

MCIERROR MciDevices::Open(DWORD_PTR flags, MCI_OPEN_PARMSA* params) {
  if (!params || !(flags & MCI_OPEN_ELEMENT) || !params->lpstrElementName) return MCIERR_MISSING_PARAMETER;
  std::unique_ptr<MciMedia> media;
  const MCIERROR error = OpenMedia(params->lpstrElementName, media);
  if (error) return error;
  // Ids count up from 1 and are never handed out twice; the new id is written back into the
  // caller's record.
  params->wDeviceID = ++lastDevice_;
  devices_.emplace(lastDevice_, std::move(media));
  return 0;
}

MCIERROR MciDevices::Status(MciMedia& media, DWORD_PTR flags, MCI_STATUS_PARMS* params) {
  if (!params || !(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
  switch (params->dwItem) {
    case MCI_STATUS_POSITION: params->dwReturn = media.PositionMs(); return 0;
    case MCI_STATUS_LENGTH: params->dwReturn = media.LengthMs(); return 0;
    default: return MCIERR_UNSUPPORTED_FUNCTION;
  }
}

BOOL MciDevices::GetErrorString(MCIERROR error, char* text, UINT size) {
  // With no room even for the terminator nothing is written.
  if (!text || size == 0) return 0;
  const char* known = ErrorText(error);
  text[0] = '\0';
  if (!known) return 0;
  // At most size - 1 characters are copied and the last byte is always set, so a long text is cut:
  // with size 8, seven characters and a zero.
  std::strncpy(text, known, size - 1);
  text[size - 1] = '\0';
  return 1;
}

size_t MciDevices::OpenDeviceCount() {
  std::lock_guard lock(mutex_);
  return devices_.size();
}

void MciDevices::ForEachMedia(const std::function<void(MciMedia&)>& visit) {
  std::lock_guard lock(mutex_);
  for (auto& [device, media] : devices_) visit(*media);
}
