#pragma once
#include <string>

// The help page of a program at exeName: "help.html" directly in the program's folder, with one
// '/' before its name (a program in "/" gets "/help.html").
std::string HelpFilePath(const std::string& exeName);
