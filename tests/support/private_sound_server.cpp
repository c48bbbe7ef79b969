/*
 * Starts a pulseaudio child whose runtime, state and log live in a temporary folder, then points
 * this process's PULSE_* variables at it and waits for pactl to answer. The destructor kills the
 * child and restores each variable.
 */
#include "support/private_sound_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>

#include "support/pactl.h"

PrivateSoundServer::PrivateSoundServer(const QString& chosenSocket) {
  const QString socket = chosenSocket.isEmpty() ? folder_.filePath("native") : chosenSocket;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("PULSE_RUNTIME_PATH", folder_.filePath("runtime"));
  environment.insert("PULSE_STATE_PATH", folder_.filePath("state"));
  // Only the child gets these paths; this process's own environment changes further down, once the
  // server has started.
  server_.setProcessEnvironment(environment);
  // No realtime scheduling, no exit when idle, a socket and a sink of its own.
  server_.start("pulseaudio",
                {"--daemonize=no", "--exit-idle-time=-1", "--disallow-exit=yes", "--use-pid-file=no", "--system=no",
                 "-n", "--realtime=no", "--high-priority=no", "--log-target=file:" + folder_.filePath("log"),
                 "--load=module-native-protocol-unix socket=" + socket + " auth-anonymous=1",
                 "--load=module-null-sink sink_name=private_null rate=44100 channels=2"});
  // A server that cannot start leaves the environment untouched and running_ false.
  if (!server_.waitForStarted()) return;
  const std::pair<const char*, QByteArray> ours[] = {
      {"PULSE_SERVER", "unix:" + socket.toUtf8()}, {"PULSE_SINK", "private_null"}, {"PULSE_SOURCE", "private_null.monitor"}};
  for (const auto& [name, value] : ours) {
    // qgetenv gives a null QByteArray for an unset variable, which the destructor then unsets
    // again instead of setting it empty.
    previousEnvironment_.emplace_back(name, qgetenv(name));
    qputenv(name, value);
  }
  // Polls every 50 ms for up to ten seconds; a server that exits or never answers leaves running_
  // false.
  for (QDeadlineTimer deadline(10000); !deadline.hasExpired(); QThread::msleep(50)) {
    if (server_.state() != QProcess::Running) return;
    if (Pactl({"info"})) {
      // Running only when the defaults also move to the private sink and its monitor, so tools
      // that take the defaults reach this server.
      running_ = Pactl({"set-default-sink", "private_null"}) && Pactl({"set-default-source", "private_null.monitor"});
      return;
    }
  }
}

PrivateSoundServer::~PrivateSoundServer() {
  Kill();
  for (const auto& [name, value] : previousEnvironment_) {
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  }
}

QString PrivateSoundServer::Log() const {
  QFile log(folder_.filePath("log"));
  return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : "no log";
}

void PrivateSoundServer::Kill() {
  running_ = false;
  if (server_.state() == QProcess::NotRunning) return;
  server_.kill();
  server_.waitForFinished();
}

void PrivateSoundServer::StandStill(bool still) {
  // Only a running child is signalled, so a pid left from a killed server is never used.
  if (server_.state() == QProcess::Running) ::kill(static_cast<pid_t>(server_.processId()), still ? SIGSTOP : SIGCONT);
}
