#pragma once
#include <cstdio>
#include <string>

#include "platform/mci.h"
#include "platform/wavein.h"

// The recorder's one audio object: captures from a wave-in device into a WAV file and plays a
// file through the media control service. Owned by the main window; all calls on the GUI thread.
class TMyMediaPlayer {
 public:
  TMyMediaPlayer() = default;
  ~TMyMediaPlayer() = default;
  TMyMediaPlayer(const TMyMediaPlayer&) = delete;
  TMyMediaPlayer& operator=(const TMyMediaPlayer&) = delete;

  // Capture
  bool SetFormat(WAVEFORMATEX* format, int channels, int bits, int rate);
  bool StartRecord(UINT deviceId, WAVEFORMATEX format);
  bool PauseRecord();
  bool ResumeRecord();
  bool StopRecord();
  void OnBufferDone(HWAVEIN handle, WAVEHDR* buffer);
  int GetRecordPosition();
  int GetRecordedDuration();
  int GetPeak();
  int GetPlayPeak();

  // Playback
  bool StartPlay();
  bool PausePlay();
  bool ResumePlay();
  bool StopPlay();
  int GetPlayPosition();
  int GetPlayLength();

  MCIDEVICEID FMciDevice = 0;
  int FChannels = 0;
  int FSampleRate = 0;
  int FBitsPerSample = 0;
  std::string FFileName;
  std::FILE* FFile = nullptr;
  HWAVEIN FWaveIn = nullptr;
  DWORD FBytesRecorded = 0;
  bool FStopping = false;
  int FPeak = 0;
};
