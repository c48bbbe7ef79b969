#include "forms/program_icon.h"

#include <QGuiApplication>

#include "toolkit/image_list.h"

QIcon ProgramIcon() {
  // Once the main window has made it every window's icon, the application holds it read.
  const QIcon held = QGuiApplication::windowIcon();
  return held.isNull() ? PictureIcon(":/skin/icon.argb") : held;
}
