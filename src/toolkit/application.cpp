#include "toolkit/application.h"

#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QWidget>
#include <functional>

#include "platform/file_access.h"
#include "toolkit/form.h"
#include "toolkit/qt_log.h"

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

// Calls closed when the main window closes.
class MainWindowCloseWatch : public QObject {
 public:
  explicit MainWindowCloseWatch(std::function<void()> closed) : closed_(std::move(closed)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) closed_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> closed_;
};

// While the program ends, nothing may hold the end up: input no longer reaches any window (a
// click still queued must not start a recording or a job), and a modal window that opens ends at
// once, not confirmed (one opened while the event loops are ending does by itself, but once the
// main loop has returned, a box a form shows as it goes would wait for a click).
class EndingGuard : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->isInputEvent()) return true;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (event->type() == QEvent::Show && dialog && dialog->isModal())
      QMetaObject::invokeMethod(dialog, [dialog] { dialog->done(QDialog::Rejected); }, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
  }
};
}  // namespace

TApplication* Application = &theApplication;

void TApplication::Initialize() {
  // Matches the windows to the desktop entry and its icon. No display name: it would be added to
  // every window's caption.
  QGuiApplication::setDesktopFileName("orvellis");
  QGuiApplication::setQuitOnLastWindowClosed(false);
}

bool TApplication::Adopt(QWidget* form, std::function<void()> forget) {
  forms_.emplace_back(form, std::move(forget));
  if (mainForm_) return false;
  mainForm_ = form;
  mainFormCloseWatch_ = std::make_unique<MainWindowCloseWatch>([this] { BeginEnding(); });
  mainForm_->installEventFilter(mainFormCloseWatch_.get());
  return true;
}

void TApplication::Run() {
  if (!mainForm_ || endingGuard_) return;
  mainForm_->show();
  QCoreApplication::exec();
}

void TApplication::BeginEnding() {
  if (!endingGuard_) {
    endingGuard_ = std::make_unique<EndingGuard>();
    QCoreApplication::instance()->installEventFilter(endingGuard_.get());
  }
  QCoreApplication::exit(0);  // every event loop, the nested ones of open dialogs too
}

void TApplication::DestroyForms() {
  mainFormCloseWatch_.reset();
  while (!forms_.empty()) {
    auto [form, forget] = std::move(forms_.back());
    forms_.pop_back();
    delete form;
    forget();
  }
  mainForm_ = nullptr;
  endingGuard_.reset();
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, UINT flags) {
  ShowBox((flags & MB_ICONINFORMATION) ? QMessageBox::Information : QMessageBox::NoIcon, caption, text);
  return IDOK;
}

void TApplication::ShowException(const Exception& error) {
  qCWarning(ToolkitLog).noquote() << "An exception was shown:" << QString::fromStdString(error.Message);
  ShowBox(QMessageBox::Critical, Title, error.Message);
}

void TApplication::Minimize() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) window->showMinimized();
}

std::string TApplication::ExeName() const {
  // The system keeps the program's own path from a process that changed its user ids; Qt then
  // finds it from the command line.
  const std::string path = ProgramFilePath();
  return path.empty() ? QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString() : path;
}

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
