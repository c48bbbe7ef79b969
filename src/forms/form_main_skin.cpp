// The main window's look: colours, fonts, the title strip and the button pictures, which the
// build draws (src/skin/render_skin.cpp) so that start-up only loads them.
#include <QApplication>
#include <QScreen>
#include <memory>

#include "forms/form_main.h"
#include "forms/program_icon.h"
#include "forms/skin_style.h"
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

void Assign(TToolBar* toolBar, const std::shared_ptr<TImageList>& images, const std::shared_ptr<TImageList>& hot,
            const std::shared_ptr<TImageList>& disabled) {
  for (TToolButton* button : toolBar->Buttons())
    button->setIcon(ImageListIcon(images, hot, disabled, button->ImageIndex));
}

// The round buttons of the main and exit tool bars, and the word buttons of the file and help
// tool bars, with flat faces that rise under the mouse and sink when pressed.
void PaintToolBars(TFormMain& form) {
  form.ImlButton = std::make_shared<TImageList>(kButtonCell);
  form.ImlHotButton = std::make_shared<TImageList>(kButtonCell, TImageList::Look::Brighter);
  form.ImlDisButton = std::make_shared<TImageList>(kButtonCell, TImageList::Look::Greyed);
  const QString signs[] = {"record",     "pause",       "stop",     "play", "settings",
                           "mp3_option", "wave_to_mp3", "minimize", "exit"};
  for (const QString& sign : signs) {
    const TImageList::Drawing picture = ImageDrawing(":/skin/button/" + sign + ".argb");
    form.ImlButton->Add(picture);
    form.ImlHotButton->Add(picture);
    if (form.ImlDisButton->Count() < 4) form.ImlDisButton->Add(picture);  // only the transport is ever disabled
  }
  Assign(form.TbrMainControl, form.ImlButton, form.ImlHotButton, form.ImlDisButton);
  Assign(form.TbrExit, form.ImlButton, form.ImlHotButton, nullptr);

  // Word pictures by index; 3 and 5 are not used by any button.
  form.ImlFile = std::make_shared<TImageList>(kWordCell);
  form.ImlHotFile = std::make_shared<TImageList>(kWordCell, TImageList::Look::Brighter);
  const QString wordPictures[] = {"save_as", "remove", "convert", "", "about", "", "help"};
  const TImageList::Drawing blank = [](QPainter&, const QRectF&) {};
  for (const QString& picture : wordPictures) {
    const TImageList::Drawing drawing = picture.isEmpty() ? blank : ImageDrawing(":/skin/word/" + picture + ".argb");
    form.ImlFile->Add(drawing);
    form.ImlHotFile->Add(drawing);
  }
  Assign(form.TbrFileControl, form.ImlFile, form.ImlHotFile, nullptr);
  Assign(form.TbrHelp, form.ImlFile, form.ImlHotFile, nullptr);

  for (QWidget* separator : {form.TbnSep1, form.TbnSep2}) {
    auto* line = new QFrame(separator);
    line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    line->setGeometry(4, 6, 3, separator->height() - 12);
  }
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
}
}  // namespace

void TFormMain::PaintSkin() {
  setFont(SansFont(11));  // what every label, the list and the panel show unless said otherwise
  setAutoFillBackground(true);
  SetPaletteColour(this, QPalette::Window, kWindowColour);
  QApplication::setWindowIcon(ProgramIcon());  // every window of the program, dialogs too
  if (QScreen* desktop = QApplication::primaryScreen())
    move(desktop->availableGeometry().center() - rect().center());

  // The title strip, as sharp as the screen can show it.
  ImageTitle->setPixmap(PictureIcon(":/skin/title.argb").pixmap(ImageTitle->size(), qApp->devicePixelRatio()));
  PaintToolBars(*this);
  // Grey, with grid lines, the row under the mouse lit, and flat scroll bars; the meter flat.
  LvwSoundFile->setMouseTracking(true);
  LvwSoundFile->viewport()->setAttribute(Qt::WA_Hover);
  SkinStyle::Apply(LvwSoundFile, ProgressBarVol);
  LvwSoundFile->setFocus();  // the window opens with the list, not a button, ready for the keyboard
  PaintPanel(*this);
  for (QLabel* link : {LblMail, LblWeb}) {
    link->setFont(SansFont(12, true));
    SetPaletteColour(link, QPalette::WindowText, Qt::white);
  }
}
