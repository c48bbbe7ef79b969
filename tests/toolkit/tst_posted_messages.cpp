// ctest-labels: threads
// Messages posted to a window from other threads: in the order they were posted, and the
// unhurried ones without a wake-up of their own, yet never kept past the window's next wake-up or
// past their longest wait.
#include <QtTest>
#include <functional>
#include <thread>
#include <vector>

#include "toolkit/form.h"

namespace {
class Window : public TForm {
 public:
  std::vector<UINT> seen;

 protected:
  void Dispatch(TMessage& message) override { seen.push_back(message.Msg); }
};

void FromAnotherThread(const std::function<void()>& post) { std::thread(post).join(); }
}  // namespace

class PostedMessagesTest : public QObject {
  Q_OBJECT
 private slots:
  // Unhurried messages wait without an event of their own; the next message that is not
  // unhurried brings them, in order; from the window's own thread nothing waits.
  void order() {
    Window window;
    const HWND handle = window.Handle();
    FromAnotherThread([&] {
      PostMessageUnhurried(handle, 1, 0, 0);
      PostMessageUnhurried(handle, 2, 0, 0);
    });
    QCoreApplication::sendPostedEvents();
    QVERIFY(window.seen.empty());
    FromAnotherThread([&] { PostMessage(handle, 3, 0, 0); });
    QCoreApplication::sendPostedEvents();
    QCOMPARE(window.seen, (std::vector<UINT>{1, 2, 3}));
    PostMessageUnhurried(handle, 4, 0, 0);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(window.seen, (std::vector<UINT>{1, 2, 3, 4}));
  }

  // The window's thread waking for anything else (here a timer, as the window's own would) handles
  // one that came while it slept.
  void nextWakeUp() {
    Window window;
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      if (!window.seen.empty()) loop.quit();
    });
    tick.start(30);
    std::thread poster([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      PostMessageUnhurried(window.Handle(), 1, 0, 0);
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    poster.join();
    QCOMPARE(window.seen, std::vector<UINT>{1});
  }

  // A window that sleeps on gets them when one more comes after the longest wait.
  void longestWait() {
    Window window;
    FromAnotherThread([&] {
      PostMessageUnhurried(window.Handle(), 1, 0, 0);
      std::this_thread::sleep_for(kLongestUnhurriedWait + std::chrono::milliseconds(20));
      PostMessageUnhurried(window.Handle(), 2, 0, 0);
    });
    QCoreApplication::sendPostedEvents();
    QCOMPARE(window.seen, (std::vector<UINT>{1, 2}));
  }

  // A message box that one message opens handles the next ones meanwhile, in order.
  void nestedLoop() {
    class Nesting : public Window {
     protected:
      void Dispatch(TMessage& message) override {
        Window::Dispatch(message);
        if (message.Msg == 1) {
          QCoreApplication::sendPostedEvents();
          seen.push_back(10);
        }
      }
    } window;
    FromAnotherThread([&] {
      for (UINT message : {1, 2, 3}) PostMessage(window.Handle(), message, 0, 0);
    });
    QCoreApplication::sendPostedEvents();
    QCOMPARE(window.seen, (std::vector<UINT>{1, 2, 3, 10}));
  }
};

QTEST_MAIN(PostedMessagesTest)
#include "tst_posted_messages.moc"
