/*
 * Keeps the state every wave-in driver shares: a map from handle to a session holding the opened
 * format, a CaptureQueue and the driver's CaptureStream, all under one mutex. Open checks the
 * request, makes the queue and has the subclass open a stream into it. The header, buffer, start,
 * stop, reset and close calls then look the handle up and act on that queue and stream. Headers
 * are only flagged here; queuing, handing back and counting bytes and losses belong to the queue.
 * Close refuses while the queue holds buffers, so callers collect them first.
 */
#include "platform/wavein_sessions.h"

#include <cstring>

#include "core/wav_header.h"

namespace {
bool IsRecordableFormat(const WAVEFORMATEX* format) {
  // Only 8- or 16-bit PCM in one or two channels, with a matching nBlockAlign and a nonzero rate,
  // which GetPosition divides by.
  return format->wFormatTag == WAVE_FORMAT_PCM && (format->nChannels == 1 || format->nChannels == 2) &&
         (format->wBitsPerSample == 8 || format->wBitsPerSample == 16) && format->nSamplesPerSec > 0 &&
         format->nBlockAlign == BlockAlign(format->nChannels, format->wBitsPerSample);
}

const char* ErrorText(MMRESULT error) {
  switch (error) {
    case MMSYSERR_NOERROR: return "The command completed without error.";
    case MMSYSERR_ERROR: return "The sound input device reported an error.";
    case MMSYSERR_BADDEVICEID: return "There is no sound input device with this number.";
    case MMSYSERR_ALLOCATED: return "The sound input device is in use by another program.";
    case MMSYSERR_INVALHANDLE: return "The sound input device is not open.";
    case MMSYSERR_NODRIVER: return "The sound input device is not there: it was unplugged, or no driver is installed for it.";
    case MMSYSERR_NOMEM: return "There is not enough memory for the sound input device.";
    case MMSYSERR_NOTSUPPORTED: return "The sound input device cannot do this.";
    case MMSYSERR_INVALFLAG: return "The sound input device was given a flag it does not know.";
    case MMSYSERR_INVALPARAM: return "The sound input device was given an invalid parameter.";
    case WAVERR_BADFORMAT: return "The sound input device cannot record in this format.";
    case WAVERR_STILLPLAYING: return "The sound input device still holds buffers.";
    case WAVERR_UNPREPARED: return "The buffer was not prepared for the sound input device.";
    // An unknown code gives nullptr, which GetErrorText turns into MMSYSERR_BADERRNUM.
    default: return nullptr;
  }
}
}  // namespace

WaveInSessions::~WaveInSessions() = default;

WaveInSessions::Session* WaveInSessions::Find(HWAVEIN handle) {
  const auto found = sessions_.find(handle);
  return found == sessions_.end() ? nullptr : &found->second;
}

MMRESULT WaveInSessions::Open(HWAVEIN* handle, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                              DWORD_PTR, DWORD flags) {
  if (!handle || !format) return MMSYSERR_INVALPARAM;
  *handle = nullptr;
  // Only CALLBACK_WINDOW is a known flag; any other bit fails, with *handle already null.
  if (flags & ~CALLBACK_WINDOW) return MMSYSERR_INVALFLAG;
  const UINT device = deviceId == WAVE_MAPPER ? 0 : deviceId;
  if (device >= GetNumDevs()) return MMSYSERR_BADDEVICEID;
  if (!IsRecordableFormat(format)) return WAVERR_BADFORMAT;

  // The checks above run without the lock; only handle numbering, opening the stream and the map
  // are serialized.
  std::lock_guard lock(mutex_);
  // Handles are numbers that are never reused, so a stale handle can only fail.
  const auto opened = reinterpret_cast<HWAVEIN>(++lastHandle_);
  // With CALLBACK_WINDOW the callback value is the window to notify; otherwise the queue gets
  // window 0.
  const HWND window = (flags & CALLBACK_WINDOW) ? static_cast<HWND>(callback) : 0;
  // For 16-bit stereo at 44100 Hz, 176400 bytes a second times 60 gives a backlog of 10584000
  // bytes.
  const size_t backlogLimit = static_cast<size_t>(format->nAvgBytesPerSec) * kBacklogSeconds;
  Session session{*format, std::make_unique<CaptureQueue>(opened, window, backlogLimit), nullptr};
  const MMRESULT result = OpenStream(device, *format, *session.queue, session.stream);
  // On failure the session and its queue are dropped, *handle stays null and the handle number is
  // used up.
  if (result != MMSYSERR_NOERROR) return result;
  sessions_.emplace(opened, std::move(session));
  *handle = opened;
  return MMSYSERR_NOERROR;
}

MMRESULT WaveInSessions::PrepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size) {
  std::lock_guard lock(mutex_);
  if (!Find(handle)) return MMSYSERR_INVALHANDLE;
  // Preparing needs a data pointer; preparing twice only sets the flag again.
  if (!header || size < sizeof(WAVEHDR) || !header->lpData) return MMSYSERR_INVALPARAM;
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT WaveInSessions::UnprepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size) {
  std::lock_guard lock(mutex_);
  if (!Find(handle)) return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT WaveInSessions::AddBuffer(HWAVEIN handle, WAVEHDR* header, UINT size) {
  std::lock_guard lock(mutex_);
  Session* session = Find(handle);
  if (!session) return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(WAVEHDR) || header->dwBufferLength == 0) return MMSYSERR_INVALPARAM;
  if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  return session->queue->Add(header) ? MMSYSERR_NOERROR : MMSYSERR_NODRIVER;
}

MMRESULT WaveInSessions::Start(HWAVEIN handle) {
  std::lock_guard lock(mutex_);
  Session* session = Find(handle);
  // The stream decides Start's answer; a failed start leaves the session open.
  return session ? session->stream->Start() : MMSYSERR_INVALHANDLE;
}

MMRESULT WaveInSessions::Stop(HWAVEIN handle) {
  std::lock_guard lock(mutex_);
  Session* session = Find(handle);
  if (!session) return MMSYSERR_INVALHANDLE;
  // Stopping first means every captured sample is in the queue before buffers are handed back;
  // Reset differs only in handing back every buffer.
  session->stream->Stop();
  session->queue->ReturnPartlyFilled();
  return MMSYSERR_NOERROR;
}

MMRESULT WaveInSessions::Reset(HWAVEIN handle) {
  std::lock_guard lock(mutex_);
  Session* session = Find(handle);
  if (!session) return MMSYSERR_INVALHANDLE;
  session->stream->Stop();
  session->queue->ReturnAll();
  return MMSYSERR_NOERROR;
}

MMRESULT WaveInSessions::Close(HWAVEIN handle) {
  std::lock_guard lock(mutex_);
  Session* session = Find(handle);
  if (!session) return MMSYSERR_INVALHANDLE;
  // A caller stops or resets first so the queue hands all its buffers back.
  if (session->queue->HoldsBuffers()) return WAVERR_STILLPLAYING;
  // Erasing destroys the stream before the queue, since stream is declared after queue in Session.
  sessions_.erase(handle);
  return MMSYSERR_NOERROR;
}

MMRESULT WaveInSessions::GetPosition(HWAVEIN handle, MMTIME* time, UINT size) {
  std::lock_guard lock(mutex_);
  Session* session = Find(handle);
  if (!session) return MMSYSERR_INVALHANDLE;
  if (!time || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  const uint64_t bytes = session->queue->CapturedBytes();
  // Whole frames only: 10 captured bytes at nBlockAlign 4 make 2 frames.
  const uint64_t frames = bytes / session->format.nBlockAlign;
  switch (time->wType) {
    case TIME_BYTES: time->u.cb = static_cast<DWORD>(bytes); break;
    case TIME_SAMPLES: time->u.sample = static_cast<DWORD>(frames); break;
    // Any other unit asked for, SMPTE included, is answered in milliseconds, and wType is changed
    // to say so.
    default:
      time->wType = TIME_MS;
      // For example, 22050 frames at 44100 Hz give 500 ms.
      time->u.ms = static_cast<DWORD>(frames * 1000 / session->format.nSamplesPerSec);
      break;
  }
  return MMSYSERR_NOERROR;
}

// Needs no session or lock, since the texts are constant.
MMRESULT WaveInSessions::GetErrorText(MMRESULT error, char* text, UINT size) {
  if (!text || size == 0) return MMSYSERR_INVALPARAM;
  const char* known = ErrorText(error);
  // Emptied first, so an unknown code still leaves a valid empty string.
  text[0] = '\0';
  if (!known) return MMSYSERR_BADERRNUM;
  // A size of 10 copies at most 9 characters, and the next line ends them with a zero.
  std::strncpy(text, known, size - 1);
  text[size - 1] = '\0';
  return MMSYSERR_NOERROR;
}

MMRESULT WaveInSessions::SetUnhurried(HWAVEIN handle, bool unhurried) {
  std::lock_guard lock(mutex_);
  Session* session = Find(handle);
  if (!session) return MMSYSERR_INVALHANDLE;
  session->stream->SetUnhurried(unhurried);
  return MMSYSERR_NOERROR;
}

MMRESULT WaveInSessions::GetLoss(HWAVEIN handle, CaptureLoss* loss) {
  // Checked before the lock and lookup, so a null loss gives INVALPARAM even with a bad handle.
  if (!loss) return MMSYSERR_INVALPARAM;
  std::lock_guard lock(mutex_);
  Session* session = Find(handle);
  if (!session) return MMSYSERR_INVALHANDLE;
  *loss = session->queue->Loss();
  return MMSYSERR_NOERROR;
}
