#pragma once
#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

// A worker thread in the class library's style: Execute runs on the thread once Start is called
// (a derived class calls it when its own fields are set), Synchronize runs a call on the GUI
// thread while the worker waits, FreeOnTerminate deletes the object (on the GUI thread) once
// Execute has returned.
class TThread {
 public:
  TThread();
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  void Start();
  // Waits until Execute has returned.
  void WaitFor();
  void Terminate() { terminated_ = true; }
  bool Finished() const;

  bool FreeOnTerminate = false;

 protected:
  virtual void Execute() = 0;
  bool Terminated() const { return terminated_; }
  // Runs method on the GUI thread and returns when it has run.
  static void Synchronize(const std::function<void()>& method);

 private:
  class Worker;
  std::unique_ptr<Worker> worker_;
  QObject guard_;  // receives the end-of-thread call; pending calls go with it
  std::atomic<bool> terminated_{false};
};
