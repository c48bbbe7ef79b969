/*
 * Draws the recordings list, its scroll bars and the level meter flat over the desktop style.
 * Apply shares one style object among all three, and the list owns it. Cells paint their own fill
 * and grid lines, then hand the base style a copy with selection and hover cleared. Scroll bars
 * have no arrows: subControlRect lays the groove, handle and pages along the whole bar, and
 * drawComplexControl paints from those rectangles. pixelMetric and sizeFromContents keep the sizes
 * in step with the drawing.
 */
#include "forms/skin_style.h"

#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyleOption>
#include <QTreeWidget>
#include <algorithm>

#include "toolkit/palette.h"

namespace {
const QColor kListColour(0xDD, 0xDD, 0xDD);
const QColor kListBorder(0x34, 0x55, 0x7A);
const QColor kGridLine(0xBE, 0xBE, 0xBE);
const QColor kHoverColour(0xC5, 0xD5, 0xE7), kHoverText(0x0B, 0x3E, 0x8A);
const QColor kSelectedColour(0x3C, 0x6F, 0xA6);
const QColor kScrollBarColour(0xCB, 0xCB, 0xCB);
const QColor kHandleColour(0x8E, 0xA6, 0xBF), kHandleHover(0x6F, 0x8D, 0xAD);
const QColor kMeterColour(0xF4, 0xF4, 0xF4), kMeterBorder(0x6E, 0x6E, 0x6E), kMeterLevel(0x2F, 0xA8, 0x4F);
constexpr int kCellPadding = 2;  // before a cell's text
constexpr int kScrollBarExtent = 12;
// Also returned as PM_ScrollBarSliderMin, so the metric and the layout agree on the handle's least
// length.
constexpr int kHandleShortest = 18;

// A one-pixel line just inside the rectangle.
void DrawBorder(QPainter* painter, const QRect& rect, const QColor& colour) {
  painter->save();
  painter->setPen(colour);
  painter->setBrush(Qt::NoBrush);
  // A rectangle drawn with a one-pixel pen covers one pixel past its width and height, so it is
  // shrunk by one on the right and bottom.
  painter->drawRect(rect.adjusted(0, 0, -1, -1));
  painter->restore();
}
}  // namespace

void SkinStyle::Apply(QTreeWidget* list, QProgressBar* meter) {
  auto* style = new SkinStyle;
  // The list deletes the style, so the meter and the scroll bars must not outlive the list.
  style->setParent(list);
  SetPaletteColour(list, QPalette::Base, kListColour);
  SetPaletteColour(list, QPalette::Highlight, kSelectedColour);
  SetPaletteColour(list, QPalette::HighlightedText, Qt::white);
  list->setStyle(style);
  // A widget's style does not pass to its children, so each scroll bar is given it too. WA_Hover
  // makes them repaint on mouse enter and leave, which the lit handle needs.
  for (QScrollBar* bar : {list->verticalScrollBar(), list->horizontalScrollBar()}) {
    bar->setAttribute(Qt::WA_Hover);
    bar->setStyle(style);
  }
  meter->setStyle(style);
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
  switch (element) {
    case PE_Frame:
      DrawBorder(painter, option->rect, kListBorder);
      return;
    case PE_FrameFocusRect:  // the selected row shows where the keyboard is
      return;
    default:
      QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
}

void SkinStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
  // The cell's background and lit colour are painted here, and the base style then draws the rest.
  if (element == CE_ItemViewItem) {
    if (const auto* given = qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
      QStyleOptionViewItem cell(*given);
      const bool selected = cell.state & State_Selected, hovered = cell.state & State_MouseOver;
      if (selected || hovered) painter->fillRect(cell.rect, selected ? kSelectedColour : kHoverColour);
      painter->save();
      painter->setPen(kGridLine);
      painter->drawLine(cell.rect.topRight(), cell.rect.bottomRight());
      painter->drawLine(cell.rect.bottomLeft(), cell.rect.bottomRight());
      painter->restore();
      // The lit row's text colour goes through the copy's palette, because the cleared state no
      // longer tells the base style to change it.
      if (selected || hovered) cell.palette.setColor(QPalette::Text, selected ? QColor(Qt::white) : kHoverText);
      // These are cleared so the base style adds no highlight or focus mark of its own over this
      // one.
      cell.state &= ~(State_Selected | State_MouseOver | State_HasFocus);
      cell.backgroundBrush = Qt::NoBrush;
      // The text starts kCellPadding pixels in, and the right and bottom pixels are left for the
      // grid lines.
      cell.rect.adjust(kCellPadding, 0, -1, -1);
      QProxyStyle::drawControl(element, &cell, painter, widget);
      return;
    }
  }
  if (element == CE_ProgressBar) {
    if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option)) {
      painter->fillRect(bar->rect, kMeterColour);
      DrawBorder(painter, bar->rect, kMeterBorder);
      const QRect inside = bar->rect.adjusted(1, 1, -1, -1);
      // This is worked in 64 bits so that maximum minus minimum cannot overflow an int.
      const qint64 range = qint64{bar->maximum} - bar->minimum;
      // The meter stands upright: its level rises from the bottom.
      if (range > 0 && bar->progress > bar->minimum) {
        // For example, minimum 0, maximum 100, progress 25 and an inside 40 pixels high give
        // filled 0.25, so the level fills the bottom 10 rows. Progress past the maximum is held at
        // full.
        const double filled = std::min(1.0, static_cast<double>(bar->progress - bar->minimum) / range);
        QRect level = inside;
        level.setTop(inside.bottom() + 1 - qRound(inside.height() * filled));
        painter->fillRect(level, kMeterLevel);
      }
      return;
    }
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void SkinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                   const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || !bar) return QProxyStyle::drawComplexControl(control, option, painter, widget);
  painter->fillRect(bar->rect, kScrollBarColour);
  // The handle is lit only while the mouse is over the handle itself or the handle is being
  // dragged.
  const bool handleHovered = (bar->state & State_MouseOver) && (bar->activeSubControls & SC_ScrollBarSlider);
  const bool handlePressed = (bar->state & State_Sunken) && (bar->activeSubControls & SC_ScrollBarSlider);
  if (bar->maximum > bar->minimum)
    painter->fillRect(subControlRect(control, option, SC_ScrollBarSlider, widget),
                      handleHovered || handlePressed ? kHandleHover : kHandleColour);
}

// No arrows: the groove is the whole bar, and the handle's length shows how much of the list is seen.
QRect SkinStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                                const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || !bar) return QProxyStyle::subControlRect(control, option, part, widget);
  const bool horizontal = bar->orientation == Qt::Horizontal;
  const QRect groove(QPoint(0, 0), bar->rect.size());
  const int length = horizontal ? groove.width() : groove.height();
  const qint64 range = qint64{bar->maximum} - bar->minimum;
  int handle = length;
  // The handle's length is the seen part's share of the bar. A length of 200, range 300 and
  // pageStep 100 give 200*100/400 = 50 pixels. Capping the lower bound at length keeps
  // std::clamp's low at or below high on a bar shorter than 18.
  if (range > 0)
    handle = static_cast<int>(std::clamp<qint64>(qint64{length} * bar->pageStep / (range + bar->pageStep),
                                                 std::min(kHandleShortest, length), length));
  // The handle's start moves over the length left beside it, and is reversed for an upside-down
  // bar.
  const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle,
                                            bar->upsideDown);
  const auto along = [&](int from, int to) {
    return horizontal ? QRect(from, 0, to - from, groove.height()) : QRect(0, from, groove.width(), to - from);
  };
  QRect rect;
  switch (part) {
    case SC_ScrollBarGroove: rect = groove; break;
    case SC_ScrollBarSlider: rect = along(start, start + handle); break;
    case SC_ScrollBarSubPage: rect = along(0, start); break;
    case SC_ScrollBarAddPage: rect = along(start + handle, length); break;
    default: return {};  // the arrows, and the first and last
  }
  return visualRect(bar->direction, bar->rect, rect);
}

int SkinStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    case PM_DefaultFrameWidth: return 1;
    case PM_ScrollBarExtent: return kScrollBarExtent;
    case PM_ScrollBarSliderMin: return kHandleShortest;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

int SkinStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returned) const {
  // The border goes round the scroll bars too.
  if (hint == SH_ScrollView_FrameOnlyAroundContents) return 0;
  return QProxyStyle::styleHint(hint, option, widget, returned);
}

// Room for the padding and the grid lines.
QSize SkinStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const {
  const QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
  // With a padding of 2, each cell grows 3 pixels wider and 1 taller, which is the space
  // drawControl takes back from the text.
  return type == CT_ItemViewItem ? base + QSize(kCellPadding + 1, 1) : base;
}
