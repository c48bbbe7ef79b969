#pragma once
#include <QApplication>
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
    Adopt(form);
    form->DoCreate();
  }

  // Shows the main window and handles messages until it closes. Its close ends every event loop,
  // those of open dialogs too; from then until DestroyForms the program is ending: input reaches
  // no window, and a modal window that opens ends at once, not confirmed.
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
  void Adopt(QWidget* form);
  void BeginEnding();
  QWidget* mainForm_ = nullptr;
  std::vector<QWidget*> forms_;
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
