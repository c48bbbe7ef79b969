#include "toolkit/application.h"

#include <QEvent>
#include <QMessageBox>
#include <QWidget>

#include "toolkit/form.h"

namespace {
TApplication theApplication;

// A modal box with an OK button over the main window while it is on screen. The text is shown
// as it is: a path or an encoder's words never become markup.
void ShowBox(QMessageBox::Icon icon, const std::string& caption, const std::string& text) {
  QWidget* main = Application->MainForm();
  QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok,
                  main && main->isVisible() ? main : nullptr);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

// Ends the message loop when the main window closes.
class MainWindowCloseWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) QCoreApplication::exit(0);
    return QObject::eventFilter(watched, event);
  }
};
}  // namespace

TApplication* Application = &theApplication;

void TApplication::Initialize() {
  QGuiApplication::setApplicationDisplayName(QString::fromStdString(Title));
  QGuiApplication::setDesktopFileName("orvellis");  // matches the window to its desktop entry and icon
  QGuiApplication::setQuitOnLastWindowClosed(false);
}

void TApplication::Adopt(QWidget* form) {
  if (!mainForm_) mainForm_ = form;
  forms_.push_back(form);
}

void TApplication::Run() {
  if (!mainForm_) return;
  MainWindowCloseWatch watch;
  mainForm_->installEventFilter(&watch);
  mainForm_->show();
  QCoreApplication::exec();
  mainForm_->removeEventFilter(&watch);
}

void TApplication::DestroyForms() {
  while (!forms_.empty()) {
    delete forms_.back();
    forms_.pop_back();
  }
  mainForm_ = nullptr;
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, UINT flags) {
  ShowBox((flags & MB_ICONINFORMATION) ? QMessageBox::Information : QMessageBox::NoIcon, caption, text);
  return IDOK;
}

void TApplication::ShowException(const Exception& error) { ShowBox(QMessageBox::Critical, Title, error.Message); }

void TApplication::Minimize() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) window->showMinimized();
}

std::string TApplication::ExeName() const { return QCoreApplication::applicationFilePath().toStdString(); }

void ShowMessage(const std::string& text) { ShowBox(QMessageBox::NoIcon, Application->Title, text); }

TQtApplication::TQtApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TQtApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const Exception& error) {
    Application->ShowException(error);
  } catch (...) {
    Application->ShowException(Exception(""));
  }
  return false;
}
