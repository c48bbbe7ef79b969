// The main window's look: colours, fonts, the title strip and the button pictures.
#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <cmath>
#include <memory>

#include "forms/form_main.h"
#include "forms/program_icon.h"
#include "toolkit/image_list.h"
#include "toolkit/palette.h"

namespace {
const QColor kWindowColour(98, 138, 178);
const QColor kPanelColour(221, 221, 221);
const QSize kButtonCell(44, 44);
const QSize kWordCell(72, 22);

// The system's sans font at a pixel size.
QFont SansFont(int pixelSize, bool bold = false) {
  QFont font = QApplication::font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

// A sign on the round button, with the button's gloss over it.
TImageList::Drawing ButtonPicture(const TImageList::Drawing& face, const TImageList::Drawing& gloss,
                                  const QString& sign) {
  TImageList::Drawing signDrawing = SvgDrawing(":/pictures/button/" + sign + ".svg");
  return [face, gloss, signDrawing](QPainter& painter, const QRectF& cell) {
    face(painter, cell);
    signDrawing(painter, cell);
    gloss(painter, cell);
  };
}

// A small picture followed by the word, in white with a soft shadow.
TImageList::Drawing WordPicture(const QString& picture, const QString& word) {
  TImageList::Drawing pictureDrawing = SvgDrawing(":/pictures/word/" + picture + ".svg");
  return [pictureDrawing, word](QPainter& painter, const QRectF& cell) {
    painter.save();
    painter.translate(cell.topLeft());
    painter.scale(cell.width() / kWordCell.width(), cell.height() / kWordCell.height());
    pictureDrawing(painter, QRectF(2, 3, 16, 16));
    const QRectF textPlace(22, 0, kWordCell.width() - 22, kWordCell.height());
    QFont font = SansFont(12, true);
    while (font.pixelSize() > 8 && QFontMetricsF(font).horizontalAdvance(word) > textPlace.width())
      font.setPixelSize(font.pixelSize() - 1);
    painter.setFont(font);
    painter.setPen(QColor(16, 36, 60, 150));
    painter.drawText(textPlace.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, word);
    painter.setPen(Qt::white);
    painter.drawText(textPlace, Qt::AlignLeft | Qt::AlignVCenter, word);
    painter.restore();
  };
}

// The title strip: the name in white on deep blue, brushed with fine diagonal lines, a faint
// sound wave running through it.
QPixmap TitleStrip(QSize size, qreal ratio) {
  QImage strip(size * ratio, QImage::Format_ARGB32_Premultiplied);
  strip.setDevicePixelRatio(ratio);
  QPainter painter(&strip);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  const qreal width = size.width(), height = size.height();

  QLinearGradient ground(0, 0, 0, height);
  ground.setColorAt(0, QColor(0x1B, 0x3E, 0x68));
  ground.setColorAt(0.45, QColor(0x3F, 0x70, 0xA6));
  ground.setColorAt(0.55, QColor(0x34, 0x62, 0x98));
  ground.setColorAt(1, QColor(0x12, 0x2D, 0x4E));
  painter.fillRect(QRectF(0, 0, width, height), ground);

  for (qreal x = -height; x < width; x += 3) {
    painter.setPen(QPen(QColor(255, 255, 255, 13), 1));
    painter.drawLine(QPointF(x, 0), QPointF(x + height, height));
    painter.setPen(QPen(QColor(0, 0, 0, 16), 1));
    painter.drawLine(QPointF(x + 1.5, 0), QPointF(x + 1.5 + height, height));
  }

  painter.setPen(QPen(QColor(180, 214, 246, 70), 1.6, Qt::SolidLine, Qt::RoundCap));
  const qreal middle = height / 2, waveStart = 170;
  for (qreal x = waveStart; x < width - 12; x += 3.5) {
    const qreal t = (x - waveStart) / (width - 12 - waveStart);
    const qreal envelope = std::sin(t * M_PI) * (0.55 + 0.45 * std::sin(x * 0.045));
    const qreal reach = 3 + envelope * (height / 2 - 8) * std::fabs(std::sin(x * 0.31) + 0.4 * std::sin(x * 0.17));
    painter.drawLine(QPointF(x, middle - reach), QPointF(x, middle + reach));
  }

  painter.setPen(QColor(255, 255, 255, 60));
  painter.drawLine(QPointF(0, 0.5), QPointF(width, 0.5));
  painter.setPen(QColor(8, 22, 40, 200));
  painter.drawLine(QPointF(0, height - 0.5), QPointF(width, height - 0.5));

  QFont font = SansFont(26, true);
  font.setItalic(true);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  painter.setFont(font);
  const QRectF namePlace(16, 0, width - 16, height);
  painter.setPen(QColor(0, 0, 0, 130));
  painter.drawText(namePlace.translated(2, 2), Qt::AlignLeft | Qt::AlignVCenter, "Orvellis");
  painter.setPen(Qt::white);
  painter.drawText(namePlace, Qt::AlignLeft | Qt::AlignVCenter, "Orvellis");
  painter.end();
  return QPixmap::fromImage(strip);
}

void Assign(TToolBar* toolBar, const std::shared_ptr<TImageList>& images, const std::shared_ptr<TImageList>& hot,
            const std::shared_ptr<TImageList>& disabled) {
  for (TToolButton* button : toolBar->Buttons())
    button->setIcon(ImageListIcon(images, hot, disabled, button->ImageIndex));
}

// The round buttons of the main and exit tool bars, and the word buttons of the file and help
// tool bars, with flat faces that rise under the mouse and sink when pressed.
void PaintToolBars(TFormMain& form) {
  for (TToolBar* toolBar : {form.TbrMainControl, form.TbrFileControl, form.TbrExit, form.TbrHelp})
    toolBar->setStyleSheet(
        "QToolButton { border: 1px solid transparent; border-radius: 4px; background: transparent; padding: 0; }"
        "QToolButton:focus { border: 1px dotted white; }"
        "QToolButton:hover { border: 1px solid; border-color: #B7CDE3 #2E5074 #2E5074 #B7CDE3;"
        " background: rgba(255, 255, 255, 24); }"
        "QToolButton:pressed { border: 1px solid; border-color: #2E5074 #B7CDE3 #B7CDE3 #2E5074;"
        " background: rgba(0, 0, 0, 24); }");

  const auto buttons = std::make_shared<TImageList>(kButtonCell);
  const auto hotButtons = std::make_shared<TImageList>(kButtonCell, TImageList::Look::Brighter);
  const auto disabledButtons = std::make_shared<TImageList>(kButtonCell, TImageList::Look::Greyed);
  const TImageList::Drawing face = SvgDrawing(":/pictures/button/face.svg");
  const TImageList::Drawing gloss = SvgDrawing(":/pictures/button/gloss.svg");
  const QString signs[] = {"record",     "pause",       "stop",     "play", "settings",
                           "mp3_option", "wave_to_mp3", "minimize", "exit"};
  for (const QString& sign : signs) {
    const TImageList::Drawing picture = ButtonPicture(face, gloss, sign);
    buttons->Add(picture);
    hotButtons->Add(picture);
    if (disabledButtons->Count() < 4) disabledButtons->Add(picture);  // only the transport is ever disabled
  }
  Assign(form.TbrMainControl, buttons, hotButtons, disabledButtons);
  Assign(form.TbrExit, buttons, hotButtons, nullptr);

  // Word pictures by index; 3 and 5 are not used by any button.
  const auto words = std::make_shared<TImageList>(kWordCell);
  const auto hotWords = std::make_shared<TImageList>(kWordCell, TImageList::Look::Brighter);
  const std::pair<QString, QString> wordPictures[] = {{"save_as", "Save as"}, {"remove", "Remove"},
                                                      {"convert", "Convert"}, {"", ""},
                                                      {"about", "About"},     {"", ""},
                                                      {"help", "Help"}};
  const TImageList::Drawing blank = [](QPainter&, const QRectF&) {};
  for (const auto& [picture, word] : wordPictures) {
    const TImageList::Drawing drawing = picture.isEmpty() ? blank : WordPicture(picture, word);
    words->Add(drawing);
    hotWords->Add(drawing);
  }
  Assign(form.TbrFileControl, words, hotWords, nullptr);
  Assign(form.TbrHelp, words, hotWords, nullptr);

  for (QWidget* separator : {form.TbnSep1, form.TbnSep2}) {
    auto* line = new QFrame(separator);
    line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    line->setGeometry(4, 6, 3, separator->height() - 12);
  }
}

// Grey, with grid lines, the row under the mouse lit, and flat scroll bars.
void PaintList(QTreeWidget* list) {
  list->setMouseTracking(true);
  list->viewport()->setAttribute(Qt::WA_Hover);
  list->setStyleSheet(
      "QTreeWidget { background: #DDDDDD; border: 1px solid #34557A; outline: 0; }"
      "QTreeWidget::item { border-right: 1px solid #BEBEBE; border-bottom: 1px solid #BEBEBE; padding-left: 2px; }"
      "QTreeWidget::item:hover { background: #C5D5E7; color: #0B3E8A; }"
      "QTreeWidget::item:selected { background: #3C6FA6; color: white; }"
      "QScrollBar { background: #CBCBCB; border: none; }"
      "QScrollBar:vertical { width: 12px; } QScrollBar:horizontal { height: 12px; }"
      "QScrollBar::handle { background: #8EA6BF; min-width: 18px; min-height: 18px; }"
      "QScrollBar::handle:hover { background: #6F8DAD; }"
      "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
      "QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
}

void PaintPanel(TFormMain& form) {
  form.PnlInfo->setAutoFillBackground(true);
  SetPaletteColour(form.PnlInfo, QPalette::Window, kPanelColour);
  SetPaletteColour(form.PnlInfo, QPalette::WindowText, Qt::black);
  for (QLabel* label : {form.LblStatus, form.LblRun}) {
    label->setFont(SansFont(13, true));
    SetPaletteColour(label, QPalette::WindowText, Qt::red);
  }
  form.LblRun->adjustSize();
  // The system's sans font is wider than the one these places were measured for: the status
  // grows to the left (it is right-aligned) and the time to the right, into free room, so that
  // "Record Paused" and "length / position" show whole.
  form.LblStatus->setGeometry(QRect(QPoint(204, form.LblStatus->y()), form.LblStatus->geometry().bottomRight()));
  form.LblTime->resize(121, form.LblTime->height());
  form.ProgressBarVol->setStyleSheet(
      "QProgressBar { background: #F4F4F4; border: 1px solid #6E6E6E; }"
      "QProgressBar::chunk { background: #2FA84F; }");
}
}  // namespace

void TFormMain::PaintSkin() {
  setFont(SansFont(11));  // what every label, the list and the panel show unless said otherwise
  setAutoFillBackground(true);
  SetPaletteColour(this, QPalette::Window, kWindowColour);
  QApplication::setWindowIcon(ProgramIcon());  // every window of the program, dialogs too
  if (QScreen* desktop = QApplication::primaryScreen())
    move(desktop->availableGeometry().center() - rect().center());

  // The title strip, as sharp as the sharpest screen can show it.
  ImageTitle->setPixmap(TitleStrip(ImageTitle->size(), qApp->devicePixelRatio()));
  PaintToolBars(*this);
  PaintList(LvwSoundFile);
  LvwSoundFile->setFocus();  // the window opens with the list, not a button, ready for the keyboard
  PaintPanel(*this);
  for (QLabel* link : {LblMail, LblWeb}) {
    link->setFont(SansFont(12, true));
    SetPaletteColour(link, QPalette::WindowText, Qt::white);
  }
}
