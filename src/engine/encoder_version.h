#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "engine/encoder_process.h"

// Asks the encoder what it prints for "--version" without holding up the GUI thread: the encoder
// runs as a child whose end a timer looks for. Its output goes to arrived, on the GUI thread;
// empty when the encoder cannot be run or has not ended within two seconds. The object deletes
// itself after that; deleted earlier (with its parent), it ends the child and hands on nothing.
class EncoderVersionReader : public QObject {
 public:
  EncoderVersionReader(const std::string& encoderPath, std::function<void(const std::string&)> arrived,
                       QObject* parent);

 private:
  void Poll();
  void Deliver(const std::string& output);

  std::unique_ptr<TEncoderProcess> encoder_;
  bool running_ = false;
  std::string output_;
  std::function<void(const std::string&)> arrived_;
  QTimer poll_;
  QElapsedTimer clock_;
};
