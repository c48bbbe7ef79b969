/*
 * Builds the OK and Cancel buttons: a caption, a modal result and a glyph painted as vector
 * strokes into an image list. A click ends the dialog holding the button with that result.
 */
#include "toolkit/bit_btn.h"

#include <QDialog>
#include <QPainter>
#include <QPainterPath>
#include <memory>

#include "toolkit/form.h"
#include "toolkit/image_list.h"

namespace {
// A green check-mark and a red cross, drawn with a darker edge so they read on any face.
void DrawGlyph(QPainter& painter, const QRectF& place, TBitBtnKind kind) {
  painter.save();
  painter.translate(place.topLeft());
  // The path below is on a 16 by 16 grid; scaling by the place's size over 16 maps it onto any
  // rectangle, so a 32-pixel place doubles every coordinate.
  painter.scale(place.width() / 16, place.height() / 16);
  QPainterPath path;
  if (kind == bkOK) {
    path.moveTo(2.5, 8.5);
    path.lineTo(6.5, 12.5);
    path.lineTo(13.5, 3.5);
  } else {
    path.moveTo(3.5, 3.5);
    path.lineTo(12.5, 12.5);
    path.moveTo(12.5, 3.5);
    path.lineTo(3.5, 12.5);
  }
  const QColor face = kind == bkOK ? QColor(0x1F, 0x9D, 0x2B) : QColor(0xD2, 0x1E, 0x1E);
  // The wide dark stroke goes first and the narrower face on top of it, leaving a dark edge of
  // (4.2 − 2.6) / 2 = 0.8 units on each side.
  painter.strokePath(path, QPen(face.darker(160), 4.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.strokePath(path, QPen(face, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.restore();
}
}  // namespace

TBitBtn::TBitBtn(QWidget* parent, TBitBtnKind kind)
    : QPushButton(kind == bkOK ? "OK" : "Cancel", parent), ModalResult(kind == bkOK ? mrOk : mrCancel) {
  auto glyph = std::make_shared<TImageList>(QSize(16, 16));
  glyph->Add([kind](QPainter& painter, const QRectF& place) { DrawGlyph(painter, place, kind); });
  setIcon(ImageListIcon(glyph, nullptr, nullptr, 0));
  setIconSize(QSize(16, 16));
  if (kind == bkOK) setDefault(true);
  connect(this, &QPushButton::clicked, this, [this] {
    // A button whose window is not a QDialog does nothing when clicked.
    if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->done(ModalResult);
  });
}
