#pragma once
#include "core/number_marks.h"

// The marks the program's user reads numbers with: those of the language the desktop is set to
// (QLocale), English ones where none is set (the C locale).
NumberMarks UserNumberMarks();
