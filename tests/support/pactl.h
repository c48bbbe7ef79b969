#pragma once
#include <QString>
#include <QStringList>

// Runs pactl against the test sound server; false when it fails, else its output in *output.
bool Pactl(const QStringList& arguments, QString* output = nullptr);

// A module loaded into the test sound server for one test, and unloaded when it ends (or sooner).
class ServerModule {
 public:
  explicit ServerModule(const QStringList& loadArguments);
  ~ServerModule() { Unload(); }
  ServerModule(const ServerModule&) = delete;
  ServerModule& operator=(const ServerModule&) = delete;

  bool Loaded() const { return !index_.isEmpty(); }
  void Unload();

 private:
  QString index_;
};

// Whether the test sound server is PipeWire's (else PulseAudio).
bool OnPipeWire();
// pactl load-module arguments of an output of its own, with its monitor.
QStringList NullSinkArguments(const QString& name, const QString& description, int rate);
// And of a source of its own, as a microphone plugged in: a null source on PulseAudio, a virtual
// source node on PipeWire (whose pulse server has no null source).
QStringList NullSourceArguments(const QString& name, const QString& description);
