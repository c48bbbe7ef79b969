/*
 * Builds a fixed layout of plain Qt widgets on the given window, plus three dialogs, with every
 * picture a pixmap of one flat colour. Each widget is made with the window, a dialog or the panel
 * as its Qt parent, so it lives and dies with that parent. The dialogs have no parent; they are
 * returned to the caller, who owns them and decides whether they are ever shown.
 */
#include "recorder_layout.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidget>

namespace {
QFont SansFont(int pixelSize, bool bold = false) {
  QFont font = QApplication::font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

QPixmap Picture(QSize size, QColor colour) {
  QImage picture(size, QImage::Format_ARGB32_Premultiplied);
  picture.fill(colour);
  return QPixmap::fromImage(picture);
}

QLabel* Label(QWidget* parent, const QString& text, QRect place) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(place);
  return label;
}

// Buttons in a row (or a column) from `first`, each `cell` wide and high, with a picture.
void ToolBar(QWidget* window, QPoint first, QSize cell, int buttons, bool row) {
  for (int i = 0; i < buttons; ++i) {
    auto* button = new QToolButton(window);
    button->setAutoRaise(true);
    // The icon leaves 4 pixels on each side of the cell: a 52 by 52 cell gets a 44 by 44 icon.
    button->setIconSize(cell - QSize(8, 8));
    // Each button gets its own colour: the green part rises by 20 per button, so seven buttons run
    // from 40 to 160.
    button->setIcon(Picture(cell - QSize(8, 8), QColor(200, 40 + 20 * i, 40)));
    button->setGeometry(QRect(first + (row ? QPoint(i * cell.width(), 0) : QPoint(0, i * cell.height())), cell));
  }
}

std::unique_ptr<QDialog> Dialog(QSize size, int labels, int lists, int edits, bool withSlider, int buttons) {
  auto dialog = std::make_unique<QDialog>();
  dialog->setFont(SansFont(11));
  dialog->setFixedSize(size);
  int y = 12;
  // Labels stand 30 pixels apart from y 12, so four of them sit at 12, 42, 72 and 102.
  for (int i = 0; i < labels; ++i, y += 30) Label(dialog.get(), "Label", {8, y, 105, 13});
  for (int i = 0; i < lists; ++i) {
    auto* list = new QComboBox(dialog.get());
    list->addItems({"First", "Second", "Third"});
    list->setGeometry(124, 12 + 32 * i, 195, 21);
  }
  for (int i = 0; i < edits; ++i) {
    auto* edit = new QLineEdit(dialog.get());
    edit->setReadOnly(true);
    edit->setGeometry(8, 140 + 36 * i, 300, 21);
    // Each edit's caption sits 16 pixels above it, at 124 for the first edit at 140.
    Label(dialog.get(), "Edit", {8, 124 + 36 * i, 300, 13});
  }
  if (withSlider) {
    (new QSlider(Qt::Horizontal, dialog.get()))->setGeometry(116, 76, 209, 21);
    (new QCheckBox("Check", dialog.get()))->setGeometry(8, 110, 200, 17);
  }
  for (int i = 0; i < buttons; ++i) {
    auto* button = new QPushButton("Button", dialog.get());
    button->setIcon(Picture({16, 16}, Qt::darkGreen));
    // Buttons line up from the right edge, 90 pixels apart, 10 pixels above the bottom: in a
    // 326-wide dialog the first spans 236 to 311, the next starts at 146.
    button->setGeometry(size.width() - 90 * (i + 1), size.height() - 35, 75, 25);
  }
  return dialog;
}
}  // namespace

std::vector<std::unique_ptr<QDialog>> BuildRecorderLayout(QWidget& window) {
  // Set before any child is made, so each child takes this font unless given its own, as the bold
  // labels below are.
  window.setFont(SansFont(11));
  Label(&window, "", {0, 0, 520, 40})->setPixmap(Picture({520, 40}, QColor(40, 70, 120)));
  ToolBar(&window, {12, 52}, {52, 52}, 7, true);
  ToolBar(&window, {424, 114}, {80, 30}, 3, false);
  ToolBar(&window, {448, 216}, {52, 52}, 2, false);
  ToolBar(&window, {253, 290}, {80, 30}, 2, true);
  auto* list = new QTreeWidget(&window);
  list->setGeometry(10, 110, 403, 109);
  list->setHeaderHidden(true);
  list->setRootIsDecorated(false);
  list->setColumnCount(4);
  auto* panel = new QFrame(&window);
  panel->setGeometry(10, 224, 403, 55);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  const char* const texts[] = {"New Track", "00:00:00", "Stereo", "16-bit", "44100Hz", ""};
  // Six labels in columns 64 pixels apart, alternating between two lines: even ones at y 12, odd
  // ones at y 32.
  for (int i = 0; i < 6; ++i) Label(panel, texts[i], {8 + 64 * i, 12 + 20 * (i % 2), 63, 19});
  for (int i = 0; i < 2; ++i) Label(panel, "Ready", {254 + 100 * i, 10, 105, 19})->setFont(SansFont(13, true));
  auto* meter = new QProgressBar(panel);
  meter->setGeometry(390, 6, 7, 43);
  meter->setOrientation(Qt::Vertical);
  meter->setTextVisible(false);
  for (int i = 0; i < 2; ++i) {
    QLabel* link = Label(&window, "Link", {10 + 92 * i, 300, 80, 16});
    link->setFont(SansFont(12, true));
    link->setCursor(Qt::PointingHandCursor);
  }
  std::vector<std::unique_ptr<QDialog>> dialogs;
  dialogs.push_back(Dialog({326, 270}, 4, 3, 3, true, 3));
  dialogs.push_back(Dialog({300, 200}, 4, 4, 0, false, 2));
  dialogs.push_back(Dialog({280, 200}, 4, 0, 0, false, 1));
  return dialogs;
}
