#pragma once
#include <cstdint>
#include <string>

// "hh:mm:ss" of a duration in milliseconds; fields truncate toward zero, so negatives keep signs.
std::string FormatTime(int32_t milliseconds);
