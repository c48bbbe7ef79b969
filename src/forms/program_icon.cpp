#include "forms/program_icon.h"

#include "toolkit/image_list.h"

QIcon ProgramIcon() { return SvgIcon(":/orvellis.svg", QSize(64, 64)); }
