#pragma once
// The wave-in capture service: devices, buffers handed to the device and handed back, position,
// error texts. The installed driver (ALSA for the product, the virtual card for tests) does the work.
#include <string>

#include "platform/mm_types.h"

struct HWAVEIN__;
using HWAVEIN = HWAVEIN__*;

constexpr UINT WAVE_MAPPER = static_cast<UINT>(-1);
constexpr DWORD CALLBACK_WINDOW = 0x10000;
constexpr WORD WAVE_FORMAT_PCM = 1;

constexpr DWORD WHDR_DONE = 0x1;
constexpr DWORD WHDR_PREPARED = 0x2;
constexpr DWORD WHDR_INQUEUE = 0x10;

constexpr UINT TIME_MS = 0x1;
constexpr UINT TIME_SAMPLES = 0x2;
constexpr UINT TIME_BYTES = 0x4;

constexpr UINT MAXERRORLENGTH = 256;
// waveInGetErrorTextA's answer for a code that has no text.
constexpr MMRESULT MMSYSERR_BADERRNUM = 9;

#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

struct WAVEHDR {
  char* lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  WAVEHDR* lpNext;
  DWORD_PTR reserved;
};

struct WAVEINCAPSA {
  WORD wMid;
  WORD wPid;
  UINT vDriverVersion;
  char szPname[32];
  DWORD dwFormats;
  WORD wChannels;
  WORD wReserved1;
};
static_assert(sizeof(WAVEINCAPSA) == 48);

struct MMTIME {
  UINT wType;
  union {
    DWORD ms;
    DWORD sample;
    DWORD cb;
    DWORD ticks;
    struct {
      BYTE hour, min, sec, frame, fps, dummy, pad[2];
    } smpte;
  } u;
};
static_assert(sizeof(MMTIME) == 12);

// Sound an open device captured but could not hand over: lost to overruns or stalls (the system
// kept the reader from the card in time) or beyond what it keeps while no buffer is queued.
// Counted from the open; times is the number of places in the take where sound is missing, and
// firstAtByte and lastAtByte how much of the take comes before the first and the last of them.
// A take that mixes two inputs goes on whole when one of them falls silent; what each lost is
// in sideBytes too, by CaptureSide.
enum CaptureSide { kMicrophoneSide, kComputerSide, kCaptureSides };
struct CaptureLoss {
  uint64_t bytes = 0;
  uint32_t times = 0;
  uint64_t firstAtByte = 0;
  uint64_t lastAtByte = 0;
  uint64_t sideBytes[kCaptureSides] = {};
};

// What the desktop tells of a device beyond its capabilities record, as a platform's extended
// capabilities add to it: the whole name, of which szPname holds no more than 31 bytes, and the
// device's place among the devices there now, in the order the desktop shows them (by kind).
struct WAVEINDEVINFO {
  std::string name;
  UINT place = 0;
};

UINT waveInGetNumDevs();
MMRESULT waveInGetDevCapsA(UINT deviceId, WAVEINCAPSA* caps, UINT size);
MMRESULT waveInGetDevInfo(UINT deviceId, WAVEINDEVINFO* info);
MMRESULT waveInOpen(HWAVEIN* handle, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                    DWORD_PTR instance, DWORD flags);
MMRESULT waveInPrepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size);
MMRESULT waveInUnprepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size);
MMRESULT waveInAddBuffer(HWAVEIN handle, WAVEHDR* header, UINT size);
MMRESULT waveInStart(HWAVEIN handle);
MMRESULT waveInStop(HWAVEIN handle);
MMRESULT waveInReset(HWAVEIN handle);
MMRESULT waveInClose(HWAVEIN handle);
MMRESULT waveInGetPosition(HWAVEIN handle, MMTIME* time, UINT size);
MMRESULT waveInGetErrorTextA(MMRESULT error, char* text, UINT size);
MMRESULT GetCaptureLoss(HWAVEIN handle, CaptureLoss* loss);
// While nobody can see the take (its window minimized or on another workspace), its sound may
// come in larger, rarer pieces, so that the sound server and the recorder wake less often; the
// take itself is the same. A device that cannot do so records as before.
MMRESULT SetCaptureUnhurried(HWAVEIN handle, bool unhurried);

class WaveInDriver {
 public:
  virtual ~WaveInDriver() = default;
  virtual UINT GetNumDevs() = 0;
  virtual MMRESULT GetDevCaps(UINT deviceId, WAVEINCAPSA* caps, UINT size) = 0;
  // A driver that knows no more of its devices than their capabilities: their names as they
  // are there, in the order of their ids.
  virtual MMRESULT GetDevInfo(UINT deviceId, WAVEINDEVINFO* info);
  virtual MMRESULT Open(HWAVEIN* handle, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                        DWORD_PTR instance, DWORD flags) = 0;
  virtual MMRESULT PrepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size) = 0;
  virtual MMRESULT UnprepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size) = 0;
  virtual MMRESULT AddBuffer(HWAVEIN handle, WAVEHDR* header, UINT size) = 0;
  virtual MMRESULT Start(HWAVEIN handle) = 0;
  virtual MMRESULT Stop(HWAVEIN handle) = 0;
  virtual MMRESULT Reset(HWAVEIN handle) = 0;
  virtual MMRESULT Close(HWAVEIN handle) = 0;
  virtual MMRESULT GetPosition(HWAVEIN handle, MMTIME* time, UINT size) = 0;
  virtual MMRESULT GetErrorText(MMRESULT error, char* text, UINT size) = 0;
  virtual MMRESULT GetLoss(HWAVEIN handle, CaptureLoss* loss) = 0;
  virtual MMRESULT SetUnhurried(HWAVEIN handle, bool unhurried) = 0;
};

// The driver behind the functions above; not owned. With none installed every call fails with
// MMSYSERR_NODRIVER and there are no devices.
void InstallWaveInDriver(WaveInDriver* driver);
