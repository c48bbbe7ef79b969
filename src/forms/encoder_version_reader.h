#pragma once
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "engine/back_thread.h"
#include "engine/encoder_process.h"

// Asks the encoder what it prints for "--version" without holding up the GUI thread: the encoder
// runs as a child watched as a job's encoder is, by TBackThread. Its output goes to arrived, on
// the GUI thread; empty when the encoder cannot be run or has not ended within two seconds. The
// object deletes itself after that; deleted earlier (with its parent), it ends the child and
// hands on nothing.
class EncoderVersionReader : public QObject, public EncoderListener {
 public:
  EncoderVersionReader(const std::string& encoderPath, std::function<void(const std::string&)> arrived,
                       QObject* parent);

 private:
  void OutputRead(const std::string& piece) override { output_ += piece; }
  void EncoderEnded() override;
  void Deliver(const std::string& output);

  std::unique_ptr<TEncoderProcess> encoder_;
  std::unique_ptr<TBackThread> watch_;  // goes before the encoder whose handles it uses
  std::string output_;
  std::function<void(const std::string&)> arrived_;
  QTimer patience_;
  bool delivered_ = false;
};
