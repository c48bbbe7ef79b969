#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <utility>
#include <vector>

// A PulseAudio server of one test's own, with a null sink, that the test may kill: the server
// other tests share is never touched. While it lives, this process's sound (ALSA's "pulse" and
// "default" devices, pactl and the like started from here) goes to it.
class PrivateSoundServer {
 public:
  // Its socket is `socket` when one is given, else one in a folder of its own.
  explicit PrivateSoundServer(const QString& socket = {});
  ~PrivateSoundServer();
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

  // Whether it answers; when not, Log() tells why.
  bool Running() const { return running_; }
  QString Log() const;
  // Kills the server outright, as a crash does; returns once it is gone.
  void Kill();
  // Stops the server where it stands (SIGSTOP), as one too busy to answer, or lets it go on.
  void StandStill(bool still);

 private:
  QTemporaryDir folder_;
  QProcess server_;
  // What the process had for these before, restored at the end.
  std::vector<std::pair<const char*, QByteArray>> previousEnvironment_;
  bool running_ = false;
};
