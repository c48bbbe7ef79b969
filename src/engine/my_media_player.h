#pragma once
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/wav_header.h"
#include "engine/engine_report.h"
#include "engine/take_writer.h"
#include "engine/wave_file.h"  // CreateWaveFile, which makes the file every recording starts from
#include "platform/mci.h"
#include "platform/wavein.h"

// The recorder's one audio object: captures from a wave-in device into a WAV file and plays a
// file through the media control service. Owned by the main window, whose handle it gives the
// devices to notify and which shows what the engine reports; all calls on the GUI thread, which
// never waits for the disk while a take runs: the take's writer thread writes and syncs it, and
// only Stop (and Shutdown) wait for it, until the file is whole.
class TMyMediaPlayer {
 public:
  // A file of a take holds at most largestDataSize bytes of sound before the take goes on in the
  // next: the most a WAV file can, unless its owner wants less.
  TMyMediaPlayer(HWND window, EngineReport& report, DWORD largestDataSize = kMaxWaveDataSize);
  // Finishes whatever still runs, as Shutdown does, and frees the buffers that never came back.
  ~TMyMediaPlayer();
  TMyMediaPlayer(const TMyMediaPlayer&) = delete;
  TMyMediaPlayer& operator=(const TMyMediaPlayer&) = delete;

  // Capture
  bool SetFormat(WAVEFORMATEX* format, int channels, int bits, int rate);
  // Records into path, a WAV file that holds its header already.
  bool StartRecord(UINT deviceId, WAVEFORMATEX format, const std::string& path);
  bool PauseRecord();
  bool ResumeRecord();
  bool StopRecord();
  void OnBufferDone(HWAVEIN handle, WAVEHDR* buffer);
  int GetRecordPosition();
  int GetRecordedDuration();
  int GetPeak() const;
  // Sound lost since the last call while the take runs, as its user should read of it at once
  // ("About N ms of sound could not be recorded, HH:MM:SS into the recording"); "" when none.
  // The end of the take tells of all it lost, as before.
  std::string NewLoss();
  // Whether anybody can see the take: while nobody can, its sound may come in rarer, larger pieces.
  void SetRecordWatched(bool watched);
  int GetPlayPeak();
  // True once the running capture can store no more sound: the file cannot be written, or is full
  // and no next file could be made, or the device is gone. Set after the report that says why has
  // returned, so the owner ends the take after the message, as Stop does.
  bool RecordingHalted() const { return FRecordingHalted; }
  // A take goes on past the largest file a WAV header can describe: once the file is full (its
  // last frame written, its final header too, the file closed; FileName and BytesRecorded
  // still tell of it), this gives the path of a new file made for the rest (holding the placeholder
  // header), whose sound follows on without a frame lost or doubled; or "" when none can be made,
  // which halts the take. The owner sets it.
  std::function<std::string()> NextTakeFile;

  // Playback
  bool StartPlay(const std::string& path);
  bool PausePlay();
  bool ResumePlay();
  bool StopPlay();
  int GetPlayPosition();
  int GetPlayLength();
  // The device's notice that the play has ended (MM_MCINOTIFY's code): one that ended because
  // the device failed (its sound server gone) is reported.
  void OnPlayEnded(WPARAM notifyCode);

  // For the window that closes: ends a running capture with its final header and closes a
  // running playback, without any report.
  void Shutdown();

  // The file of the running take or playback, or of the last one.
  const std::string& FileName() const { return FFileName; }
  // The sound bytes of the take's current file: while the take runs, those handed to its writer
  // that no failure has taken back; once it has ended, those the file holds.
  DWORD BytesRecorded() const { return FBytesRecorded; }
  // The devices of the running or last take and playback.
  HWAVEIN WaveIn() const { return FWaveIn; }
  MCIDEVICEID MciDevice() const { return FMciDevice; }

 private:
  // Reports a failed close and lost sound when asked to.
  void EndCapture(bool report);
  void ReportLoss(const CaptureLoss& loss);
  std::string LossText(const CaptureLoss& lost, uint64_t atByte, const std::string& where) const;
  void SaveCapturedBuffers();
  static std::FILE* OpenTakeFile(const std::string& path);
  void AppendToFile(const char* data, DWORD bytes);
  // The block gathered so far goes to the writer; putOnDisk: with everything before it, on the disk.
  void HandOverBlock(bool putOnDisk);
  // What the take's writer tells, while it waits.
  void WriteFailed(int error, uint32_t fileBytes);
  // The writer has finished the full file: the next for the rest of the take, or null.
  std::FILE* GoOnInNextFile();
  void StopAppending(const std::string& why);
  // The most sound one file of the take holds, in whole frames.
  DWORD FileLimit() const;
  void CountBytesRecorded();
  static std::string WriteFailure(int error);
  // Hands buffer (a new one, or one the device has handed back) to the device: the result of the
  // call that failed, or of the add. A buffer the device did not take is freed.
  MMRESULT QueueBuffer(WAVEHDR* buffer, bool stopAtPrepareFailure, bool reportFailures);
  void ReportWaveInError(MMRESULT error);
  void ReportMciError(MCIERROR error);
  MCIERROR SendToDevice(UINT command, DWORD flags, void* params);

  const HWND FWindow;
  EngineReport& FReport;
  MCIDEVICEID FMciDevice = 0;
  int FChannels = 0;
  int FSampleRate = 0;
  int FBitsPerSample = 0;
  std::string FFileName;
  std::unique_ptr<TakeWriter> FWriter;  // the running take's, which holds its file
  HWAVEIN FWaveIn = nullptr;
  DWORD FBytesRecorded = 0;
  bool FStopping = false;
  int FPeak = 0;
  bool FWaveInOpen = false;
  bool FMciOpen = false;
  bool FAppendStopped = false;    // a write failed, or a full file had no next
  bool FRecordingHalted = false;
  bool FPaused = false;
  CaptureLoss FLossTold;          // the loss NewLoss has told of
  bool FRecordWatched = true;
  bool FQuiet = false;            // a shutdown: the writer's failures are not reported
  uint64_t FBytesHanded = 0;      // of the take, to the writer
  uint64_t FBytesBeforeFile = 0;  // of the take, in the files before the current one
  uint64_t FBytesWhenPut = 0;     // FBytesHanded when the writer was last asked to put the take on the disk
  TakeWriter::Block FBlock;       // the sound gathered for the writer's next block
  const DWORD FLargestDataSize;
  std::vector<WAVEHDR*> FBuffers;  // handed to the device and not yet back, in the order queued
};
