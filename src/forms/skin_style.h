#pragma once
#include <QProxyStyle>

class QProgressBar;
class QTreeWidget;

// The flat look of the recordings' list (with its scroll bars) and of the level meter, drawn on
// the desktop's own style: grey cells with grid lines, the row under the mouse lit, flat scroll
// bars without arrows, and a meter that is a plain green column. Style sheets draw the same, but
// load Qt's whole style-sheet machinery, which costs the window about half a megabyte.
class SkinStyle final : public QProxyStyle {
 public:
  // Set on the list, its scroll bars and the meter; owned by the list.
  static void Apply(QTreeWidget* list, QProgressBar* meter);

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                       const QWidget* widget) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
};
