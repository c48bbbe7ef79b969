#pragma once
#include <cstdint>
#include <string>

// The running recording's size: thousands of bytes, rounded down, grouped in threes with commas
// in every locale, then " KBytes  " (two trailing blanks keep the right-aligned text off the
// panel's edge).
std::string FormatKBytes(uint32_t bytes);
