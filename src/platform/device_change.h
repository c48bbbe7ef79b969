#pragma once
// Windows that want to hear of sound devices coming and going. Each gets WM_DEVICECHANGE posted
// whenever the list of devices has changed.
#include "platform/mm_types.h"

void RegisterDeviceNotification(HWND window);
void UnregisterDeviceNotification(HWND window);
// For a driver whose devices changed; from any thread.
void PostDeviceChange();
