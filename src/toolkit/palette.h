#pragma once
#include <QColor>
#include <QPalette>
#include <QWidget>

// One colour of a widget's palette, as a form sets Color or Font->Color of a control.
inline void SetPaletteColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}
