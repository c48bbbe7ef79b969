#pragma once
#include <QObject>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

// A worker thread in the class library's style: Execute runs on the thread once Start is called
// (a derived class calls it when its own fields are set), Synchronize runs a call on the GUI
// thread (the one that made the object) while the worker waits, FreeOnTerminate deletes the
// object (on the GUI thread) once Execute has returned.
class TThread {
 public:
  TThread();
  // Waits for the thread without running its synchronised calls: a derived class whose Execute
  // may still wait on one has it end (WaitFor) in its own destructor.
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  void Start();
  // Waits until Execute has returned. On the GUI thread it runs the thread's synchronised calls
  // meanwhile, so it returns even when no event loop runs any more (the application is ending).
  void WaitFor();
  void Terminate() { terminated_ = true; }

  bool FreeOnTerminate = false;

 protected:
  virtual void Execute() = 0;
  bool Terminated() const { return terminated_; }
  // Runs method on the GUI thread and returns when it has run; an exception it throws comes back
  // here. The GUI thread runs it from its event loop, or from WaitFor, whichever comes first.
  void Synchronize(const std::function<void()>& method);

 private:
  class Worker;
  struct Call;
  // GUI thread: runs the call the worker waits on, if there is one.
  void RunSynchronized();
  // Waits until the worker has ended.
  void Join();

  std::unique_ptr<Worker> worker_;
  QObject guard_;  // receives the queued calls; pending ones go with it
  std::atomic<bool> terminated_{false};

  std::mutex lock_;
  std::condition_variable changed_;
  Call* waiting_ = nullptr;  // the call the worker waits on, until the GUI thread takes it
  bool ended_ = false;       // Execute has returned
};
