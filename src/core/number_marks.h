#pragma once
#include <string>

// How a number is written for its reader: the mark before the decimals and the one between
// groups of three digits. The recorder's own texts use the English ones.
struct NumberMarks {
  std::string decimalPoint = ".";
  std::string groupSeparator = ",";
};
