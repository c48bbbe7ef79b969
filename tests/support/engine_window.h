#pragma once
// A window that routes the devices' messages to an engine the way the main window does, and
// keeps what it saw and what the engine reported; and the start of a recording as the main window
// makes it.
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <chrono>
#include <string>
#include <vector>

#include "engine/my_media_player.h"
#include "toolkit/form.h"

class EngineWindow : public TForm, public EngineReport {
 public:
  TMyMediaPlayer* player = nullptr;
  std::vector<DWORD> returnedBytes;  // dwBytesRecorded of every buffer handed back, in order
  std::vector<std::chrono::steady_clock::time_point> returnedAt;  // when each came
  std::vector<WPARAM> notices;       // the code of every MM_MCINOTIFY
  QStringList reported;              // "caption|text" of every report, in order

  // As the main window's box does, a report lets the window handle what the devices posted.
  void Report(const std::string& text, const std::string& caption) override {
    reported << QString::fromStdString(caption + "|" + text);
    QCoreApplication::sendPostedEvents();
  }

 protected:
  void Dispatch(TMessage& message) override {
    if (message.Msg == MM_WIM_DATA) {
      auto* buffer = reinterpret_cast<WAVEHDR*>(message.LParam);
      returnedBytes.push_back(buffer->dwBytesRecorded);
      returnedAt.push_back(std::chrono::steady_clock::now());
      player->OnBufferDone(reinterpret_cast<HWAVEIN>(message.WParam), buffer);
    } else if (message.Msg == MM_MCINOTIFY) {
      notices.push_back(message.WParam);
    }
  }
};

// Starts a recording into a new WAV file (unless createFile is false) in the given format.
inline bool StartRecording(TMyMediaPlayer& player, UINT device, const std::string& path, int channels, int bits,
                           int rate, bool createFile = true) {
  if (createFile) CreateWaveFile(channels, bits, rate, path);
  WAVEFORMATEX format{};
  player.SetFormat(&format, channels, bits, rate);
  return player.StartRecord(device, format, path);
}
