#include "forms/program_icon.h"

#include "toolkit/image_list.h"

QIcon ProgramIcon() { return PngIcon(":/skin/icon.png"); }
