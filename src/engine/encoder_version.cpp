/*
 * Runs the encoder with --version and polls every 20 ms, gathering its output until it ends or two
 * seconds have passed. It then hands the result once to the callback and deletes itself.
 */
#include "engine/encoder_version.h"

namespace {
constexpr int kPollMilliseconds = 20;
constexpr qint64 kPatienceMilliseconds = 2000;
}  // namespace

EncoderVersionReader::EncoderVersionReader(const std::string& encoderPath,
                                           std::function<void(const std::string&)> arrived, QObject* parent)
    : QObject(parent), encoder_(std::make_unique<TEncoderProcess>()), arrived_(std::move(arrived)) {
  TCommandLine line;
  line.Append(" --version");
  // Resume is tried only after Start succeeds; if either fails, the first poll delivers empty
  // text.
  running_ = encoder_->Start(encoderPath, line) && encoder_->Resume();
  connect(&poll_, &QTimer::timeout, this, &EncoderVersionReader::Poll);
  poll_.start(kPollMilliseconds);
  clock_.start();
}

void EncoderVersionReader::Poll() {
  if (!running_) return Deliver({});
  // The end is checked before the read, so output written just before the end is still gathered on
  // the same tick.
  const bool ended = WaitForSingleObject(encoder_->Process(), 0) == WAIT_OBJECT_0;
  output_ += ReadWaitingOutput(encoder_->ReadPipe());
  if (ended) return Deliver(output_);
  // Past the patience, output gathered so far is dropped and empty text is delivered.
  if (clock_.elapsed() > kPatienceMilliseconds) Deliver({});
}

void EncoderVersionReader::Deliver(const std::string& output) {
  // Stopped first, so that no further Poll runs once delivery has begun.
  poll_.stop();
  encoder_.reset();  // the child and its handles go now, the object once the event loop has it
  arrived_(output);
  deleteLater();
}
