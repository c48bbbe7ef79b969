#pragma once
// Posting window messages from any thread. A window registers itself as a target and gets a
// handle; a message posted to a handle whose window is gone is dropped.
#include "platform/mm_types.h"

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  intptr_t Result = 0;
};

class MessageTarget {
 public:
  // Called with the registry locked, from any thread; must only queue the message.
  virtual void QueueMessage(const TMessage& message) = 0;

 protected:
  ~MessageTarget() = default;
};

HWND RegisterMessageTarget(MessageTarget* target);
void UnregisterMessageTarget(HWND window);
// True when the window exists and the message was queued.
bool PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
