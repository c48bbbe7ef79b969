#pragma once
#include <atomic>
#include <type_traits>
#include <utility>

// The driver a service's functions forward to; not owned. Installed and read from any thread.
template <typename Driver>
class InstalledDriver {
 public:
  void Install(Driver* driver) { driver_ = driver; }

  // The installed driver's answer to the call, or absent when none is installed.
  template <typename Result, typename... Params, typename... Args>
  Result Call(std::type_identity_t<Result> absent, Result (Driver::*call)(Params...), Args&&... args) {
    Driver* driver = driver_;
    return driver ? (driver->*call)(std::forward<Args>(args)...) : absent;
  }

  // The call on the installed driver; nothing when none is installed.
  template <typename... Params, typename... Args>
  void Call(void (Driver::*call)(Params...), Args&&... args) {
    if (Driver* driver = driver_) (driver->*call)(std::forward<Args>(args)...);
  }

 private:
  std::atomic<Driver*> driver_{nullptr};
};
