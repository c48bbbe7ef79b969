#include "engine/my_media_player.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "core/format_time.h"
#include "core/peak.h"
#include "core/wav_header.h"
#include "platform/log.h"

namespace {
constexpr DWORD kBufferSize = 4096;
constexpr int kQueuedBuffers = 3;
// Sound goes to the disk in blocks of this many bytes (a third of a second at 44.1 kHz 16-bit
// stereo), not buffer by buffer: one write instead of sixteen.
constexpr size_t kWriteBlock = 65536;

// As the device is to find it: empty, for owner.
void SetUpBuffer(WAVEHDR* buffer, char* data, TMyMediaPlayer* owner) {
  *buffer = WAVEHDR{};
  buffer->lpData = data;
  buffer->dwBufferLength = kBufferSize;
  buffer->dwUser = reinterpret_cast<DWORD_PTR>(owner);
}

WAVEHDR* NewBuffer(TMyMediaPlayer* owner) {
  auto* buffer = new WAVEHDR;
  SetUpBuffer(buffer, new char[kBufferSize], owner);
  return buffer;
}

void FreeBuffer(WAVEHDR* buffer) {
  delete[] buffer->lpData;
  delete buffer;
}
}  // namespace

TMyMediaPlayer::TMyMediaPlayer(HWND window, EngineReport& report, DWORD largestDataSize)
    : FWindow(window), FReport(report), FLargestDataSize(largestDataSize) {}

TMyMediaPlayer::~TMyMediaPlayer() {
  Shutdown();
  // Their messages went to a window that is gone with this engine.
  for (WAVEHDR* buffer : FBuffers) FreeBuffer(buffer);
}

bool TMyMediaPlayer::SetFormat(WAVEFORMATEX* format, int channels, int bits, int rate) {
  FChannels = channels;
  FBitsPerSample = bits;
  FSampleRate = rate;
  format->wFormatTag = WAVE_FORMAT_PCM;
  format->nChannels = static_cast<WORD>(channels);
  format->nSamplesPerSec = static_cast<DWORD>(rate);
  format->nAvgBytesPerSec = static_cast<DWORD>(BytesPerSecond(channels, bits, rate));
  format->nBlockAlign = static_cast<WORD>(BlockAlign(channels, bits));
  format->wBitsPerSample = static_cast<WORD>(bits);
  return true;
}

bool TMyMediaPlayer::StartRecord(UINT deviceId, WAVEFORMATEX format, const std::string& path) {
  FFileName = path;
  MMRESULT result = waveInOpen(&FWaveIn, deviceId, &format, FWindow, 0, CALLBACK_WINDOW);
  if (result != MMSYSERR_NOERROR) {
    ReportWaveInError(result);
    return false;
  }
  FWaveInOpen = true;
  if (!FRecordWatched) SetCaptureUnhurried(FWaveIn, true);
  std::FILE* file = OpenTakeFile(FFileName);
  if (!file) {
    FReport.Report("Can't open the wave file!", "Error");
    return false;
  }
  FWriter = std::make_unique<TakeWriter>(
      file, FChannels, FBitsPerSample, FSampleRate, FileLimit(),
      [this](int error, uint32_t fileBytes) { WriteFailed(error, fileBytes); }, [this] { return GoOnInNextFile(); });
  FBytesRecorded = 0;
  FLossTold = {};
  FBytesHanded = FBytesBeforeFile = FBytesWhenPut = 0;
  FBlock.clear();
  FBlock.reserve(kWriteBlock);
  FPaused = false;
  FStopping = false;
  FAppendStopped = false;
  FRecordingHalted = false;
  for (int i = 0; i < kQueuedBuffers; ++i)
    if (QueueBuffer(NewBuffer(this), true, true) != MMSYSERR_NOERROR) return false;
  result = waveInStart(FWaveIn);
  if (result != MMSYSERR_NOERROR) {
    ReportWaveInError(result);
    return false;
  }
  return true;
}

// The sound goes after the header the file was made with.
std::FILE* TMyMediaPlayer::OpenTakeFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  if (!file) {
    const int error = errno;
    LogFailure(LogLayer::kEngine, error, "Can't open " + path + " to record into");
    return nullptr;
  }
  // Unbuffered: the engine gathers its own blocks, and a failed write is seen at the write.
  std::setvbuf(file, nullptr, _IONBF, 0);
  std::fseek(file, 0, SEEK_END);
  return file;
}

DWORD TMyMediaPlayer::FileLimit() const {
  const DWORD frame = static_cast<DWORD>(std::max(BlockAlign(FChannels, FBitsPerSample), 1));
  return FLargestDataSize - FLargestDataSize % frame;
}

MMRESULT TMyMediaPlayer::QueueBuffer(WAVEHDR* buffer, bool stopAtPrepareFailure, bool reportFailures) {
  MMRESULT result = waveInPrepareHeader(FWaveIn, buffer, sizeof(WAVEHDR));
  const bool prepared = result == MMSYSERR_NOERROR;
  if (!prepared) {
    if (reportFailures) ReportWaveInError(result);
    if (stopAtPrepareFailure) {
      FreeBuffer(buffer);
      return result;
    }
  }
  result = waveInAddBuffer(FWaveIn, buffer, sizeof(WAVEHDR));
  if (result != MMSYSERR_NOERROR) {
    if (reportFailures) ReportWaveInError(result);
    if (prepared) waveInUnprepareHeader(FWaveIn, buffer, sizeof(WAVEHDR));
    FreeBuffer(buffer);
    return result;
  }
  FBuffers.push_back(buffer);
  return MMSYSERR_NOERROR;
}

bool TMyMediaPlayer::PauseRecord() {
  // While paused, what comes back goes to the disk at once: a take left paused is on the disk
  // whole, as soon as the disk has taken it.
  FPaused = true;
  waveInStop(FWaveIn);
  if (FWriter) HandOverBlock(true);
  return true;
}

bool TMyMediaPlayer::ResumeRecord() {
  FPaused = false;
  waveInStart(FWaveIn);
  return true;
}

bool TMyMediaPlayer::StopRecord() {
  EndCapture(true);
  return true;
}

void TMyMediaPlayer::EndCapture(bool report) {
  // First, so that the buffers the next calls hand back are not replaced.
  FStopping = true;
  CaptureLoss loss;
  // A device that never opened (its start has already said why) has nothing to stop or close.
  if (FWaveInOpen) {
    waveInStop(FWaveIn);
    SaveCapturedBuffers();
    waveInReset(FWaveIn);
    if (GetCaptureLoss(FWaveIn, &loss) != MMSYSERR_NOERROR) loss = {};
    const MMRESULT closeResult = waveInClose(FWaveIn);
    FWaveInOpen = closeResult != MMSYSERR_NOERROR;
    if (FWaveInOpen)
      LogWarning(LogLayer::kEngine, "Can't close the wave-in device: error " + std::to_string(closeResult));
    if (FWaveInOpen && report) FReport.Report("Failed to close wave in device.", "Error!");
  }
  if (FWriter) {
    HandOverBlock(false);
    // The file has to be whole before the take is listed, so this waits for the disk.
    FQuiet = !report;
    const int error = FWriter->Finish();
    FQuiet = false;
    FWriter.reset();
    if (error) LogFailure(LogLayer::kEngine, error, "Can't finish " + FFileName);
    // After a failed write the take has said what it keeps.
    if (error && report && !FAppendStopped) FReport.Report(WriteFailure(error), "Error");
  }
  if (report && loss.bytes > 0) ReportLoss(loss);
}

// Sound the device could not hand over leaves a gap in the take, which its user should hear of.
void TMyMediaPlayer::ReportLoss(const CaptureLoss& loss) {
  const std::string where = loss.times == 1 ? ", " : ", in " + std::to_string(loss.times) + " places, the first ";
  const std::string lost = LossText(loss, loss.firstAtByte, where);
  if (lost.empty()) return;
  LogWarning(LogLayer::kEngine, FFileName + ": " + lost);
  FReport.Report(lost + ": the system did not let Orvellis take the sound from the card in time.", "Error");
}

// "About N ms of sound could not be recorded, HH:MM:SS into the recording", or "" for no loss. Of
// a mix, whose sound it was: one side's ("About N ms of the microphone's sound …"), or how much
// of it each side's.
std::string TMyMediaPlayer::LossText(const CaptureLoss& lost, uint64_t atByte, const std::string& where) const {
  const int64_t bytesPerSecond = BytesPerSecond(FChannels, FBitsPerSample, FSampleRate);
  if (bytesPerSecond <= 0 || lost.bytes == 0) return {};
  const auto ms = [bytesPerSecond](uint64_t bytes) {
    return std::to_string(std::max<int64_t>(1, (static_cast<int64_t>(bytes) * 1000 + bytesPerSecond / 2) / bytesPerSecond));
  };
  static constexpr const char* kSideSound[kCaptureSides] = {"the microphone's sound", "what the computer plays"};
  std::string whose = "sound", shares;
  for (int side = 0; side < kCaptureSides; ++side) {
    if (lost.sideBytes[side] == 0) continue;
    if (lost.sideBytes[side] == lost.bytes) whose = kSideSound[side];
    shares += std::string(shares.empty() ? "" : ", ") + kSideSound[side] + " " + ms(lost.sideBytes[side]) + " ms";
  }
  const std::string ofSides = whose == "sound" && !shares.empty() ? " (" + shares + ")" : "";
  const int atMs = static_cast<int>(static_cast<int64_t>(atByte) * 1000 / bytesPerSecond);
  return "About " + ms(lost.bytes) + " ms of " + whose + " could not be recorded" + where + FormatTime(atMs) +
         " into the recording" + ofSides;
}

void TMyMediaPlayer::SetRecordWatched(bool watched) {
  FRecordWatched = watched;
  if (FWaveInOpen) SetCaptureUnhurried(FWaveIn, !watched);
}

std::string TMyMediaPlayer::NewLoss() {
  CaptureLoss loss;
  if (!FWaveInOpen || FStopping || GetCaptureLoss(FWaveIn, &loss) != MMSYSERR_NOERROR || loss.bytes <= FLossTold.bytes)
    return {};
  CaptureLoss since;
  since.bytes = loss.bytes - std::exchange(FLossTold.bytes, loss.bytes);
  for (int side = 0; side < kCaptureSides; ++side)
    since.sideBytes[side] = loss.sideBytes[side] - std::exchange(FLossTold.sideBytes[side], loss.sideBytes[side]);
  return LossText(since, loss.lastAtByte, ", ");
}

std::string TMyMediaPlayer::WriteFailure(int error) {
  const std::string reason = error ? std::strerror(error) : "the disk refused the data";
  return "Can't write to the wave file (" + reason + "). The recording keeps only what was written before.";
}

// Everything the device captured before the stop goes into the file ahead of the final header:
// the buffers it has filled, the partly filled last one, and what it keeps beyond its queued
// buffers, in the order captured. The device hands sound over in bursts, so some of these buffers
// may be back with their messages still on the way; those messages write nothing more, also when
// they come while a failed close is reported and the file is still open.
void TMyMediaPlayer::SaveCapturedBuffers() {
  if (!FWriter) return;
  for (size_t next = 0; !FAppendStopped; ++next) {
    // Every buffer out is back: one more takes what the device keeps, at once if there is any. A
    // stop does not speak up when the device refuses it.
    if (next == FBuffers.size() && QueueBuffer(NewBuffer(this), true, false) != MMSYSERR_NOERROR) return;
    const WAVEHDR* buffer = FBuffers[next];  // buffers fill in the order they were queued
    // One filled in part after the stop (by what the device kept) is handed back by another stop.
    if (!(buffer->dwFlags & WHDR_DONE)) waveInStop(FWaveIn);
    if (!(buffer->dwFlags & WHDR_DONE)) return;  // nothing more was captured
    // A failed append reports, and the report may handle this very buffer: it is not looked at again.
    AppendToFile(buffer->lpData, buffer->dwBytesRecorded);
  }
}

void TMyMediaPlayer::OnBufferDone(HWAVEIN, WAVEHDR* buffer) {
  const auto out = std::find(FBuffers.begin(), FBuffers.end(), buffer);
  if (out == FBuffers.end()) return;  // not a buffer this engine has out
  FBuffers.erase(out);
  waveInUnprepareHeader(FWaveIn, buffer, sizeof(WAVEHDR));
  const DWORD bytes = buffer->dwBytesRecorded;
  if (bytes > 0) {
    FPeak = MeasurePeak(reinterpret_cast<const uint8_t*>(buffer->lpData), bytes, FBitsPerSample);
    // Once a stop has begun, what the buffer holds is already in the file (the stop saves it).
    if (FWriter && !FStopping) AppendToFile(buffer->lpData, bytes);
  }
  if (FStopping) {
    FreeBuffer(buffer);
    return;
  }
  // The buffer goes back to the device as its own replacement. A device that is gone takes no
  // more buffers: the take cannot go on.
  SetUpBuffer(buffer, buffer->lpData, this);
  if (QueueBuffer(buffer, false, true) == MMSYSERR_NODRIVER) FRecordingHalted = true;
}

// Sound is gathered into blocks for the writer, which splits it between the files of the take.
void TMyMediaPlayer::AppendToFile(const char* data, DWORD bytes) {
  if (FAppendStopped) return;
  FBytesHanded += bytes;
  while (bytes > 0) {
    const DWORD part = std::min(bytes, static_cast<DWORD>(kWriteBlock - FBlock.size()));
    FBlock.insert(FBlock.end(), data, data + part);
    data += part;
    bytes -= part;
    if (FBlock.size() == kWriteBlock) HandOverBlock(false);
  }
  // The header follows about once a second, and at once while paused, so that a recorder killed
  // or a machine losing power mid-take leaves a file that players read up to there.
  const uint64_t second = static_cast<uint64_t>(BytesPerSecond(FChannels, FBitsPerSample, FSampleRate));
  if (FPaused || FBytesHanded - FBytesWhenPut >= second) HandOverBlock(true);
  CountBytesRecorded();
}

void TMyMediaPlayer::HandOverBlock(bool putOnDisk) {
  if (FAppendStopped) return;
  if (putOnDisk) FBytesWhenPut = FBytesHanded;
  FBlock = FWriter->Queue(std::move(FBlock), putOnDisk);
  FBlock.reserve(kWriteBlock);
}

// What the display shows of the current file: what it will hold once the writer has it.
void TMyMediaPlayer::CountBytesRecorded() {
  FBytesRecorded = static_cast<DWORD>(std::min<uint64_t>(FBytesHanded - FBytesBeforeFile, FileLimit()));
}

void TMyMediaPlayer::WriteFailed(int error, uint32_t fileBytes) {
  // Only sound that reached the file is counted, so the final header matches the file.
  FBytesRecorded = fileBytes;
  StopAppending(WriteFailure(error));
}

std::FILE* TMyMediaPlayer::GoOnInNextFile() {
  const std::string next = NextTakeFile ? NextTakeFile() : std::string();
  if (next.empty()) {
    StopAppending("The wave file has reached the largest size a WAV file can hold, and no next file could be made. "
                  "The rest of this recording is not saved.");
    return nullptr;
  }
  // From here on the take is the new file's, whether or not it opens.
  FFileName = next;
  FBytesBeforeFile += FileLimit();
  CountBytesRecorded();
  std::FILE* file = OpenTakeFile(next);
  if (!file) {
    FBytesRecorded = 0;
    StopAppending("Can't open the wave file " + next + ". The rest of this recording is not saved.");
  }
  return file;
}

void TMyMediaPlayer::StopAppending(const std::string& why) {
  // Set before the report: buffers handled while it runs must neither append nor report again.
  FAppendStopped = true;
  LogWarning(LogLayer::kEngine, FFileName + ": " + why);
  if (!FQuiet) FReport.Report(why, "Error");
  FRecordingHalted = true;
}

int TMyMediaPlayer::GetRecordPosition() {
  MMTIME time{};
  time.wType = TIME_MS;
  waveInGetPosition(FWaveIn, &time, sizeof time);
  switch (time.wType) {
    case TIME_MS: return static_cast<int>(time.u.ms);
    case TIME_SAMPLES: return FSampleRate > 0 ? static_cast<int>(int64_t{time.u.sample} / FSampleRate * 1000) : 0;
    default: return 0;
  }
}

int TMyMediaPlayer::GetRecordedDuration() {
  return WholeSecondsOfData(FBytesRecorded, BytesPerSecond(FChannels, FBitsPerSample, FSampleRate));
}

int TMyMediaPlayer::GetPeak() const { return FPeak; }

int TMyMediaPlayer::GetPlayPeak() { return 0; }

void TMyMediaPlayer::ReportWaveInError(MMRESULT error) {
  char text[MAXERRORLENGTH];
  if (waveInGetErrorTextA(error, text, MAXERRORLENGTH) != MMSYSERR_NOERROR)
    std::snprintf(text, sizeof text, "The sound input device failed with error %u.", static_cast<unsigned>(error));
  LogWarning(LogLayer::kEngine, "Wave-in error " + std::to_string(error) + " at " + std::to_string(FSampleRate) +
                                    " Hz " + std::to_string(FBitsPerSample) + "-bit " + std::to_string(FChannels) +
                                    "-channel into " + FFileName + ": " + text);
  FReport.Report(text, "Error");
}

bool TMyMediaPlayer::StartPlay(const std::string& path) {
  FFileName = path;
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(FFileName, ignored)) return false;
  MCI_OPEN_PARMSA open{};
  open.lpstrElementName = FFileName.c_str();
  MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open));
  if (error) {
    ReportMciError(error);
    return false;
  }
  FMciDevice = open.wDeviceID;
  FMciOpen = true;
  MCI_PLAY_PARMS play{};
  play.dwCallback = FWindow;
  error = mciSendCommandA(FMciDevice, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play));
  if (!error) return true;
  ReportMciError(error);
  MCI_GENERIC_PARMS close{};
  mciSendCommandA(FMciDevice, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&close));
  FMciOpen = false;
  return false;
}

MCIERROR TMyMediaPlayer::SendToDevice(UINT command, DWORD flags, void* params) {
  const MCIERROR error = mciSendCommandA(FMciDevice, command, flags, reinterpret_cast<DWORD_PTR>(params));
  if (error) ReportMciError(error);
  return error;
}

bool TMyMediaPlayer::PausePlay() {
  MCI_GENERIC_PARMS params{};
  return SendToDevice(MCI_PAUSE, MCI_WAIT, &params) == 0;
}

bool TMyMediaPlayer::ResumePlay() {
  MCI_GENERIC_PARMS params{};
  return SendToDevice(MCI_RESUME, MCI_WAIT, &params) == 0;
}

bool TMyMediaPlayer::StopPlay() {
  MCI_GENERIC_PARMS params{};
  if (SendToDevice(MCI_CLOSE, MCI_WAIT, &params)) return false;
  FMciOpen = false;
  return true;
}

int TMyMediaPlayer::GetPlayPosition() {
  MCI_STATUS_PARMS status{};
  status.dwItem = MCI_STATUS_POSITION;
  return SendToDevice(MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, &status) ? 0 : static_cast<int>(status.dwReturn);
}

int TMyMediaPlayer::GetPlayLength() {
  MCI_STATUS_PARMS status{};
  status.dwItem = MCI_STATUS_LENGTH;
  return SendToDevice(MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, &status) ? 0 : static_cast<int>(status.dwReturn);
}

void TMyMediaPlayer::OnPlayEnded(WPARAM notifyCode) {
  if (notifyCode != MCI_NOTIFY_FAILURE) return;
  LogWarning(LogLayer::kEngine, "The sound output device failed while playing " + FFileName);
  FReport.Report("The sound output device stopped working: the playback has ended.", "Error");
}

void TMyMediaPlayer::ReportMciError(MCIERROR error) {
  char text[MAXERRORLENGTH_MCI];
  if (!mciGetErrorStringA(error, text, MAXERRORLENGTH_MCI))
    std::snprintf(text, sizeof text, "The media device failed with error %u.", static_cast<unsigned>(error));
  LogWarning(LogLayer::kEngine, "Media device error " + std::to_string(error) + " playing " + FFileName + ": " + text);
  FReport.Report(text, "Error");
}

void TMyMediaPlayer::Shutdown() {
  if (FWaveInOpen || FWriter) EndCapture(false);
  if (FMciOpen) {
    MCI_GENERIC_PARMS params{};
    const MCIERROR error = mciSendCommandA(FMciDevice, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&params));
    FMciOpen = error != 0;
    if (FMciOpen)
      LogWarning(LogLayer::kEngine, "Can't close the playback of " + FFileName + ": error " + std::to_string(error));
  }
}
