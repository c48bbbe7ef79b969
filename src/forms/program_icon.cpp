#include "forms/program_icon.h"

QIcon ProgramIcon() { return QIcon(":/skin/icon.png"); }
