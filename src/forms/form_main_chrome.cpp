// The window's chrome: dragging by the title strip, minimise and exit, the links, help, About.
#include <QWindow>

#include "forms/form_about_box.h"
#include "forms/form_main.h"
#include "forms/help_file.h"
#include "forms/product_links.h"
#include "toolkit/application.h"
#include "toolkit/mouse_events.h"
#include "toolkit/palette.h"
#include "toolkit/shell.h"

void TFormMain::WireChrome() {
  HookMouseEvents(ImageTitle, {.OnMouseDown = [this](Qt::MouseButtons, QPoint place) { FDragStart = place; },
                               .OnMouseMove = [this](Qt::MouseButtons buttons, QPoint place) {
                                 ImageTitleMouseMove(ImageTitle, buttons, place.x(), place.y());
                               }});
  HookMouseEvents(LblWeb, {.OnMouseEnter = [this] { LblWebMouseEnter(LblWeb); },
                           .OnMouseLeave = [this] { LblWebMouseLeave(LblWeb); },
                           .OnClick = [this] { LblWebClick(LblWeb); }});
  HookMouseEvents(LblMail, {.OnMouseEnter = [this] { LblMailMouseEnter(LblMail); },
                            .OnMouseLeave = [this] { LblMailMouseLeave(LblMail); },
                            .OnClick = [this] { LblMailClick(LblMail); }});
}

void TFormMain::ImageTitleMouseMove(QObject*, Qt::MouseButtons shift, int x, int y) {
  if (!(shift & Qt::LeftButton)) return;
  // The window manager moves the window where it offers to; elsewhere the window follows the
  // mouse so that the point pressed stays under it.
  if (QWindow* window = windowHandle(); window && window->startSystemMove()) return;
  move(pos() + QPoint(x, y) - FDragStart);
}

void TFormMain::LblWebMouseEnter(QObject*) { SetPaletteColour(LblWeb, QPalette::WindowText, Qt::red); }
void TFormMain::LblWebMouseLeave(QObject*) { SetPaletteColour(LblWeb, QPalette::WindowText, Qt::white); }
void TFormMain::LblMailMouseEnter(QObject*) { SetPaletteColour(LblMail, QPalette::WindowText, Qt::red); }
void TFormMain::LblMailMouseLeave(QObject*) { SetPaletteColour(LblMail, QPalette::WindowText, Qt::white); }

void TFormMain::LblWebClick(QObject*) { ShellOpen(kHomePageUrl); }
void TFormMain::LblMailClick(QObject*) { ShellOpen(std::string("mailto:") + kSupportMailAddress); }
// A missing help page is the desktop's to report, or not; a desktop without an opener would leave
// the click without a trace.
void TFormMain::TbnHelpClick(QObject*) {
  const std::string page = HelpFilePath(Application->ExeName());
  if (!ShellOpen(page))
    Application->MessageBox("The help page " + page +
                                " could not be opened: there is no program to open it. Installing xdg-utils "
                                "lets the web browser show it.",
                            "Error", MB_ICONINFORMATION);
}

void TFormMain::TbnMinimizeClick(QObject*) { Application->Minimize(); }
void TFormMain::TbnExitClick(QObject*) { Close(); }
void TFormMain::TbnAboutClick(QObject*) { FormAboutBox->ShowModal(); }
