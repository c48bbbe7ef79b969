#pragma once
#include <QIcon>

// The program's icon, three yellow sectors around a centre: the window's icon and the About box's.
QIcon ProgramIcon();
