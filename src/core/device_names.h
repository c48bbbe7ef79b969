#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The names a user picks a sound device by hold at most 31 bytes (the capabilities record's 32
// with its terminating zero).
constexpr size_t kDeviceNameBytes = 31;
// The whole names shown where there is room: longer than any a desktop gives, so that only a
// name that is not meant for reading gets cut.
constexpr size_t kWholeDeviceNameBytes = 1024;

// name cut to at most limit bytes where a UTF-8 character begins, so that no character is split.
std::string ShortDeviceName(const std::string& name, size_t limit = kDeviceNameBytes);

// One name per description, in order, each at most limit bytes and none twice: a name already
// given gets " (2)", " (3)" … (its own text cut to leave room for that).
std::vector<std::string> UniqueDeviceNames(const std::vector<std::string>& descriptions,
                                           size_t limit = kDeviceNameBytes);
