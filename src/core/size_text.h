#pragma once
#include <cstdint>
#include <string>

#include "core/number_marks.h"

// The running recording's size: thousands of bytes, rounded down, grouped in threes (by commas
// in the English marks), then " KBytes  " (two trailing blanks keep the right-aligned text off the
// panel's edge).
std::string FormatKBytes(uint32_t bytes, const NumberMarks& marks = {});
