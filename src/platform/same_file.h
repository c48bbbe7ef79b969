#pragma once
#include <string>

// Whether two paths name one file that exists: the same path, another path to it, or a link
// (symbolic or hard) to it.
bool SameFile(const std::string& a, const std::string& b);
