/*
 * Runs Execute on a QThread worker and lets it call Synchronize to run a function on the thread
 * that created the TThread. Synchronize puts a Call in waiting_ under lock_, wakes WaitFor and
 * queues RunSynchronized on guard_. Whichever takes waiting_ first runs the call, while the worker
 * waits on changed_ for done. ended_ marks that Execute has returned, so WaitFor stops serving
 * calls.
 */
#include "toolkit/thread.h"

#include <QMetaObject>
#include <utility>

#include "toolkit/cross_thread_handover.h"

struct TThread::Call {
  // This is a reference to the caller's function; it stays valid because Synchronize does not
  // return until done is set.
  const std::function<void()>& method;
  bool done = false;
  std::exception_ptr error;
};

class TThread::Worker : public QThread {
 public:
  explicit Worker(TThread* owner) : owner_(owner) {}
  void run() override {
    owner_->Execute();
    std::lock_guard hold(owner_->lock_);
    owner_->ended_ = true;
    owner_->changed_.notify_all();
  }

 private:
  TThread* owner_;
};

TThread::TThread() : worker_(std::make_unique<Worker>(this)) {
  QObject::connect(worker_.get(), &QThread::finished, &guard_, [this] {
    // The connection is queued to guard_'s thread, so the delete happens there after the worker
    // has finished.
    if (FreeOnTerminate) delete this;
  }, Qt::QueuedConnection);
}

TThread::~TThread() { Join(); }

void TThread::Start() { worker_->start(); }

void TThread::WaitFor() {
  // The owner serves calls here because it is blocked: a queued RunSynchronized could not run, and
  // a worker waiting in Synchronize would never be released.
  if (QThread::currentThread() == guard_.thread() && worker_->isRunning()) {
    std::unique_lock hold(lock_);
    for (;;) {
      changed_.wait(hold, [this] { return waiting_ || ended_; });
      if (!waiting_) break;
      hold.unlock();
      RunSynchronized();
      hold.lock();
    }
  }
  Join();
}

void TThread::Join() {
  worker_->wait();
  // Qt's wait is invisible to the thread sanitizer; the lock the worker held last is not, so taking
  // it shows the worker's end before its state goes.
  std::lock_guard hold(lock_);
}

void TThread::Synchronize(const std::function<void()>& method) {
  if (QThread::currentThread() == guard_.thread()) {
    method();
    return;
  }
  Call call{method, false, nullptr};
  std::unique_lock hold(lock_);
  // There is one slot only, which holds because only the one worker thread reaches this point.
  waiting_ = &call;
  changed_.notify_all();
  {
    std::lock_guard handing(CrossThreadHandOver());
    QMetaObject::invokeMethod(&guard_, [this] {
      { std::lock_guard taken(CrossThreadHandOver()); }
      RunSynchronized();
    }, Qt::QueuedConnection);
  }
  changed_.wait(hold, [&call] { return call.done; });
  if (call.error) std::rethrow_exception(call.error);
}

void TThread::RunSynchronized() {
  std::unique_lock hold(lock_);
  Call* call = std::exchange(waiting_, nullptr);
  if (!call) return;  // WaitFor or an earlier queued call has run it
  hold.unlock();
  std::exception_ptr error;
  try {
    // The lock is released while the method runs, so user code never runs under lock_.
    call->method();
  } catch (...) {
    // The exception is carried to the worker and rethrown there by Synchronize.
    error = std::current_exception();
  }
  hold.lock();
  call->error = error;
  call->done = true;
  changed_.notify_all();
}

