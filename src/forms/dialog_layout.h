#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

class QDialog;
class QLabel;
class QWidget;

// What the recorder's own dialogs share: a fixed dialog frame (title and close box, no resizing)
// around a client area of this size, in the system's sans font at 11 pixels.
void SetDialogFrame(QDialog* dialog, QSize clientSize);

// The labels of every window: at a place, sized to its text once it has one (adjustSize)...
QLabel* PlaceLabel(QWidget* parent, QPoint place);
// ... or at a fixed place and size.
QLabel* PlaceLabel(QWidget* parent, const QRect& place);
