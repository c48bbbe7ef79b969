#pragma once
// The one list of capture devices that wave-in and the mixer share. An index, once given, names
// the same device for the life of the process: a device that goes leaves a hole at its index
// (its capabilities cannot be read), and one that comes back under its key gets its old index.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/mm_types.h"

// How a device records and where its mixer is.
struct CaptureDevice {
  std::string name;     // shown to the user: at most 31 bytes, none twice in the list
  std::string pcm;      // the ALSA PCM it records from, or empty when it records
  std::string source;   // this source of the sound server, through the server's own client library
                        // (empty: the server's default input, followed wherever it goes)
  std::string control;  // the ALSA control (mixer) whose capture volume and switch are its input
  DWORD formats = 0;    // the catalogue formats it records in

  bool operator==(const CaptureDevice&) const = default;
};

// A device as a listing finds it: what identifies it across listings, and the device with its
// description as its name.
struct ListedDevice {
  std::string key;
  CaptureDevice device;
};

class CaptureDevices {
 public:
  CaptureDevices() = default;
  explicit CaptureDevices(const std::vector<ListedDevice>& listed) { Update(listed); }

  // These devices, in this order, are the ones there now; names are made short and unique.
  // True when what the list shows changed.
  bool Update(const std::vector<ListedDevice>& listed);

  // Indices given so far, holes included.
  UINT Count() const;
  // The device at id: MMSYSERR_BADDEVICEID for an index never given, MMSYSERR_NODRIVER for a
  // device that is gone.
  MMRESULT Find(UINT id, CaptureDevice& device) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> keys_;                     // by index
  std::vector<std::optional<CaptureDevice>> devices_;  // by index; empty where gone
};
