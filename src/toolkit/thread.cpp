#include "toolkit/thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <future>
#include <mutex>

namespace {
// Shared by every worker's hand-over; made before any worker starts.
std::mutex handOver;
}  // namespace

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
  // Our own lock and promise around Qt's queued call keep the hand-over visible to the thread
  // sanitizer, which does not see Qt's locks: what the worker made before it let go of the lock
  // happens before the GUI thread runs the call, and what the call did before the worker goes on.
  std::promise<void> done;
  std::future<void> ran = done.get_future();
  std::unique_lock handing(handOver);
  QMetaObject::invokeMethod(app, [&method, &done] {
    { std::lock_guard taken(handOver); }  // only to see the worker let go: it waits on done
    try {
      method();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  }, Qt::QueuedConnection);
  handing.unlock();
  ran.get();
}

bool TThread::Finished() const { return worker_->isFinished(); }
