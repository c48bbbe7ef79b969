#pragma once
// Posting window messages from any thread. A window registers itself as a target and gets a
// handle; a message posted to a handle whose window is gone is dropped.
#include <chrono>

#include "platform/mm_types.h"

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  intptr_t Result = 0;
};

class MessageTarget {
 public:
  // Called with the registry locked, from any thread; must only queue the message. An unhurried
  // one may wait for the window's thread to wake for something else.
  virtual void QueueMessage(const TMessage& message, bool unhurried) = 0;

 protected:
  ~MessageTarget() = default;
};

HWND RegisterMessageTarget(MessageTarget* target);
void UnregisterMessageTarget(HWND window);
// True when the window exists and the message was queued.
bool PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// As PostMessage, for one of a steady stream (a recording's buffers): it reaches the window in
// order with the others when the window's thread next wakes for anything else, or at the latest
// when another is posted kLongestUnhurriedWait after it: the window wakes no more often for them.
bool PostMessageUnhurried(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
constexpr std::chrono::milliseconds kLongestUnhurriedWait{200};
