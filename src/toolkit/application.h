#pragma once
#include <QApplication>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/mm_types.h"
#include "toolkit/exception.h"

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;

class QWidget;

// The application object the forms are written against: it creates the forms, runs the message
// loop until the main window closes and shows message boxes and exceptions.
class TApplication {
 public:
  void Initialize();

  // Creates a form, runs its creation handler and stores it in reference. The first form created
  // is the main window. Forms created here live until the application object goes.
  template <class Form>
  void CreateForm(Form*& reference) {
    Form* form = new Form();
    reference = form;
    // The reference names no form once the form is destroyed.
    const bool main = Adopt(form, [&reference] { reference = nullptr; });
    if (main && OnMainFormConstructed) OnMainFormConstructed();
    form->DoCreate();
  }
  // Called once the main form exists, before its creation handler runs (which may already show a
  // box): what is to reach the main window from the start is routed to it here.
  std::function<void()> OnMainFormConstructed;

  // Shows the main window and handles messages until it closes. Its close, even while a form is
  // being created, ends every event loop, those of open dialogs too; from then until DestroyForms
  // the program is ending: input reaches no window, a modal window that opens ends at once, not
  // confirmed, and Run returns at once.
  void Run();
  // Frees the forms in reverse order of creation.
  void DestroyForms();

  // A modal box with an OK button; flags MB_ICONINFORMATION adds the information icon.
  int MessageBox(const std::string& text, const std::string& caption, UINT flags);
  void ShowException(const Exception& error);
  void Minimize();
  // The program's file, its path's bytes as the system has them.
  std::string ExeName() const;

  QWidget* MainForm() const { return mainForm_; }

  std::string Title = "Orvellis";

 private:
  // True for the first form, which becomes the main window. forget runs once the form is gone.
  bool Adopt(QWidget* form, std::function<void()> forget);
  void BeginEnding();
  QWidget* mainForm_ = nullptr;
  std::vector<std::pair<QWidget*, std::function<void()>>> forms_;
  std::unique_ptr<QObject> mainFormCloseWatch_;
  std::unique_ptr<QObject> endingGuard_;
};

extern TApplication* Application;

// The class library's plain message dialog: OK button, no icon, the application's title.
void ShowMessage(const std::string& text);

// A QApplication that shows an exception escaping an event handler instead of ending the
// process, as the class library's message loop does.
class TQtApplication : public QApplication {
 public:
  TQtApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
