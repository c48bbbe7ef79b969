#include "forms/encoder_version_reader.h"

#include <QFile>

#include "toolkit/qt_log.h"

namespace {
constexpr int kPatienceMilliseconds = 2000;
}  // namespace

EncoderVersionReader::EncoderVersionReader(const std::string& encoderPath,
                                           std::function<void(const std::string&)> arrived, QObject* parent)
    : QObject(parent), encoder_(std::make_unique<TEncoderProcess>()), arrived_(std::move(arrived)) {
  TCommandLine line;
  line.Append(" --version");
  if (!encoder_->Start(encoderPath, line) || !encoder_->Resume()) {
    // Told from the event loop, as an answer would be: never inside the caller's own call.
    QMetaObject::invokeMethod(this, [this] { Deliver({}); }, Qt::QueuedConnection);
    return;
  }
  watch_ = std::make_unique<TBackThread>(encoder_->ReadPipe(), encoder_->Process(), *this);
  patience_.setSingleShot(true);
  connect(&patience_, &QTimer::timeout, this, [this, encoderPath] {
    qCWarning(FormsLog).noquote() << QFile::decodeName(encoderPath.c_str()) << "--version gave no answer within"
                                  << kPatienceMilliseconds << "ms";
    Deliver({});
  });
  patience_.start(kPatienceMilliseconds);
}

// Runs inside the watch's own call: the output is handed on once that call has returned.
void EncoderVersionReader::EncoderEnded() {
  QMetaObject::invokeMethod(this, [this] { Deliver(output_); }, Qt::QueuedConnection);
}

void EncoderVersionReader::Deliver(const std::string& output) {
  if (delivered_) return;
  delivered_ = true;
  patience_.stop();
  watch_.reset();
  encoder_.reset();  // the child and its handles go now, the object once the event loop has it
  arrived_(output);
  deleteLater();
}
