/*
 * Hands message targets numeric window handles and posts messages to them by handle, under one
 * mutex. Handles are never reused, so posting to an unregistered one returns false instead of
 * reaching another target.
 */
#include "platform/window_messages.h"

#include <map>
#include <mutex>

namespace {
std::mutex registryMutex;
std::map<HWND, MessageTarget*> registry;
HWND lastHandle = 0;
}  // namespace

HWND RegisterMessageTarget(MessageTarget* target) {
  std::lock_guard lock(registryMutex);
  registry[++lastHandle] = target;
  return lastHandle;
}

void UnregisterMessageTarget(HWND window) {
  std::lock_guard lock(registryMutex);
  registry.erase(window);
}

namespace {
// QueueMessage runs under the registry lock, so UnregisterMessageTarget cannot finish while a post
// to that target is under way.
bool Post(HWND window, const TMessage& message, bool unhurried) {
  std::lock_guard lock(registryMutex);
  const auto found = registry.find(window);
  if (found == registry.end()) return false;
  found->second->QueueMessage(message, unhurried);
  return true;
}
}  // namespace

bool PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Post(window, TMessage{msg, wParam, lParam, 0}, false);
}

bool PostMessageUnhurried(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Post(window, TMessage{msg, wParam, lParam, 0}, true);
}
