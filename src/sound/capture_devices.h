#pragma once
// The one list of capture devices that wave-in and the mixer share. An index, once given, names
// the same device for the life of the process: a device that goes leaves a hole at its index
// (its capabilities cannot be read), and one that comes back under its key gets its old index.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/mm_types.h"

// What a device of the sound server records.
enum class ServerInput {
  kNone,           // not the server's: an ALSA PCM
  kSource,         // one source by name, which stays put
  kDefaultInput,   // the desktop's default input, wherever it goes
  kDefaultOutput,  // what the desktop's default output plays, from output to output
  kDefaultInputAndOutput,  // the two above, mixed
};

// How a device records and where its mixer is.
struct CaptureDevice {
  std::string name;       // shown to the user where 31 bytes are all there is; none twice in the list
  std::string wholeName;  // shown wherever there is room; none twice in the list
  std::string pcm;        // the ALSA PCM it records from (ServerInput::kNone)
  ServerInput input = ServerInput::kNone;
  std::string source;   // ServerInput::kSource's source
  std::string control;  // the ALSA control (mixer) of an ALSA PCM: its capture volumes and switches
  DWORD formats = 0;    // the catalogue formats it records in

  bool operator==(const CaptureDevice&) const = default;
};

// A device as a listing finds it: what identifies it across listings, and the device with its
// descriptions as its names.
struct ListedDevice {
  std::string key;
  CaptureDevice device;
};

class CaptureDevices {
 public:
  CaptureDevices() = default;
  explicit CaptureDevices(const std::vector<ListedDevice>& listed) { Update(listed); }

  // These devices, in this order, are the ones there now; names are made unique, the short ones
  // short. True when what the list shows changed.
  bool Update(const std::vector<ListedDevice>& listed);

  // Indices given so far, holes included.
  UINT Count() const;
  // The device at id: MMSYSERR_BADDEVICEID for an index never given, MMSYSERR_NODRIVER for a
  // device that is gone.
  MMRESULT Find(UINT id, CaptureDevice& device) const;
  // Where the device at id stands in the last listing, which orders devices by kind.
  MMRESULT ListedAt(UINT id, UINT& place) const;

 private:
  struct Entry {
    CaptureDevice device;
    UINT listedAt;
    bool operator==(const Entry&) const = default;
  };
  mutable std::mutex mutex_;
  std::vector<std::string> keys_;             // by index
  std::vector<std::optional<Entry>> devices_;  // by index; empty where gone
};
