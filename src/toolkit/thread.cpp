#include "toolkit/thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <future>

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
  // Waiting on our own promise rather than inside Qt keeps the hand-over visible to the thread
  // sanitizer: what the GUI thread did happens before the worker goes on.
  std::promise<void> done;
  std::future<void> ran = done.get_future();
  QMetaObject::invokeMethod(app, [&method, &done] {
    try {
      method();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  }, Qt::QueuedConnection);
  ran.get();
}

bool TThread::Finished() const { return worker_->isFinished(); }
