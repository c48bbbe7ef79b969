#pragma once
// The recorder's vocabulary for the operating-system services it calls: scalar types, result
// codes and message numbers. Written here from what the recorder needs; the values are fixed,
// since WAV headers and window messages carry them.
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using BOOL = int;
using MMRESULT = UINT;
using DWORD_PTR = uintptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using MCIDEVICEID = UINT;
using MCIERROR = DWORD;

// A window that posted messages reach; 0 is no window.
using HWND = uintptr_t;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr UINT WM_CLOSE = 0x10;
constexpr UINT WM_DEVICECHANGE = 0x219;
constexpr WPARAM DBT_DEVNODES_CHANGED = 0x7;
constexpr UINT MM_MCINOTIFY = 0x3B9;
constexpr UINT MM_WIM_DATA = 0x3C0;
