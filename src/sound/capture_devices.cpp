/*
 * Maps each listing of capture devices onto indices kept by key for the life of the process.
 * Update makes both kinds of name unique across the listing before locking, then builds a by-index
 * table in which every known index starts empty. Count, Find and ListedAt read that table under
 * the same lock.
 */
#include "sound/capture_devices.h"

#include <algorithm>

#include "core/device_names.h"

bool CaptureDevices::Update(const std::vector<ListedDevice>& listed) {
  std::vector<std::string> shortNames, wholeNames;
  for (const ListedDevice& entry : listed) {
    shortNames.push_back(entry.device.name);
    wholeNames.push_back(entry.device.wholeName.empty() ? entry.device.name : entry.device.wholeName);
  }
  shortNames = UniqueDeviceNames(shortNames);
  wholeNames = UniqueDeviceNames(wholeNames, kWholeDeviceNameBytes);

  std::lock_guard lock(mutex_);
  // Every known index starts as a hole, so a device missing from this listing leaves one.
  std::vector<std::optional<Entry>> now(devices_.size());
  for (size_t i = 0; i < listed.size(); ++i) {
    const auto known = std::find(keys_.begin(), keys_.end(), listed[i].key);
    // Taken before any push, so a new key gets the old size: with three keys it lands at index 3.
    const auto index = static_cast<size_t>(known - keys_.begin());
    if (known == keys_.end()) {
      keys_.push_back(listed[i].key);
      now.emplace_back();
    }
    if (now[index]) continue;  // a key listed twice counts once
    now[index] = Entry{listed[i].device, static_cast<UINT>(i)};
    now[index]->device.name = shortNames[i];
    now[index]->device.wholeName = wholeNames[i];
  }
  // listedAt counts too, so a reordering alone reports a change.
  const bool changed = now != devices_;
  devices_ = std::move(now);
  return changed;
}

UINT CaptureDevices::Count() const {
  std::lock_guard lock(mutex_);
  return static_cast<UINT>(devices_.size());
}

MMRESULT CaptureDevices::Find(UINT id, CaptureDevice& device) const {
  std::lock_guard lock(mutex_);
  if (id >= devices_.size()) return MMSYSERR_BADDEVICEID;
  if (!devices_[id]) return MMSYSERR_NODRIVER;
  device = devices_[id]->device;
  return MMSYSERR_NOERROR;
}

MMRESULT CaptureDevices::ListedAt(UINT id, UINT& place) const {
  std::lock_guard lock(mutex_);
  if (id >= devices_.size()) return MMSYSERR_BADDEVICEID;
  if (!devices_[id]) return MMSYSERR_NODRIVER;
  place = devices_[id]->listedAt;
  return MMSYSERR_NOERROR;
}
