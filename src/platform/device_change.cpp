/*
 * Keeps registered windows in a list guarded by a mutex and posts each WM_DEVICECHANGE with
 * DBT_DEVNODES_CHANGED.
 */
#include "platform/device_change.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/window_messages.h"

namespace {
std::mutex windowsMutex;
std::vector<HWND> windows;
}  // namespace

void RegisterDeviceNotification(HWND window) {
  std::lock_guard lock(windowsMutex);
  windows.push_back(window);
}

void UnregisterDeviceNotification(HWND window) {
  std::lock_guard lock(windowsMutex);
  // std::erase drops every entry for the window, so one call undoes repeated registrations.
  std::erase(windows, window);
}

void PostDeviceChange() {
  std::lock_guard lock(windowsMutex);
  for (HWND window : windows) PostMessage(window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
}
