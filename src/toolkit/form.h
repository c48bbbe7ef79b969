#pragma once
#include <QDialog>
#include <QWidget>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/window_messages.h"

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// A top-level window with a handle that platform services post messages to from any thread.
// Posted messages reach Dispatch on the GUI thread in the order they were posted; a message posted
// after the window is gone is dropped. It knows whether anybody can see it (Exposed).
class TForm : public QWidget, private MessageTarget {
 public:
  explicit TForm(QWidget* parent = nullptr);
  ~TForm() override;

  HWND Handle() const { return handle_; }
  // The creation handler, run by the application once the constructor has finished.
  virtual void DoCreate() {}
  void Close() { close(); }
  // Shown, not minimized, and on the screen: not unmapped, nor on a workspace not shown. False
  // until it is first shown.
  bool Exposed() const { return exposed_; }

 protected:
  // Routes one posted message; the base closes the window on WM_CLOSE and ignores the rest.
  virtual void Dispatch(TMessage& message);
  // Exposed has changed; when it has become true, before the window paints again.
  virtual void ExposedChanged() {}
  void customEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CheckExposed();
  void QueueMessage(const TMessage& message, bool unhurried) override;
  // Whenever the GUI thread's loop runs: unhurried messages that came meanwhile are handled.
  void PostWaiting();
  void PostHandleWaiting();  // with waitingMutex_ held

  const std::thread::id owner_ = std::this_thread::get_id();
  std::mutex waitingMutex_;
  std::deque<TMessage> waiting_;
  std::chrono::steady_clock::time_point waitingSince_;  // when waiting_ last stopped being empty
  bool handlingPosted_ = false;  // an event to handle waiting_ is on its way
  bool exposed_ = false;
  const HWND handle_;  // registered last, once there is a queue to post to
};

// A dialog shown modally: ShowModal returns its modal result; Esc and the close box give mrCancel.
class TModalForm : public QDialog {
 public:
  explicit TModalForm(QWidget* parent = nullptr);

  virtual void DoCreate() {}
  int ShowModal();
  // Ends the modal loop with this result.
  void SetModalResult(int result) { done(result); }
  void reject() override { done(mrCancel); }
};
