#include "toolkit/thread.h"

#include <QCoreApplication>
#include <QMetaObject>

class TThread::Worker : public QThread {
 public:
  explicit Worker(TThread* owner) : owner_(owner) {}
  void run() override { owner_->Execute(); }

 private:
  TThread* owner_;
};

TThread::TThread() : worker_(std::make_unique<Worker>(this)) {
  QObject::connect(worker_.get(), &QThread::finished, &guard_, [this] {
    if (FreeOnTerminate) delete this;
  }, Qt::QueuedConnection);
}

TThread::~TThread() { worker_->wait(); }

void TThread::Start() { worker_->start(); }

void TThread::WaitFor() { worker_->wait(); }

void TThread::Synchronize(const std::function<void()>& method) {
  QCoreApplication* app = QCoreApplication::instance();
  if (QThread::currentThread() == app->thread()) {
    method();
    return;
  }
  QMetaObject::invokeMethod(app, method, Qt::BlockingQueuedConnection);
}
bool TThread::Finished() const { return worker_->isFinished(); }
