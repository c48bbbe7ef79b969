#pragma once
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <vector>

// Answers the modal windows that the code under test opens, as a person would: every message box
// is read and closed with OK (a question with Yes), and each other modal dialog gets the next
// queued action.
struct ShownMessage {
  QString text;
  QString caption;
  QMessageBox::Icon icon;
  bool mainWindowVisible;  // whether the application's main window was on screen at the time
  Qt::TextFormat textFormat;
};

class ModalDriver : public QObject {
 public:
  ModalDriver();
  ~ModalDriver() override;

  std::vector<ShownMessage> messages;
  // The next modal dialog that is not a message box gets this action (for example: fill in a
  // file dialog and accept it). A dialog with no action queued is left open and counted.
  void OnNextDialog(std::function<void(QWidget*)> action);
  int unansweredDialogs() const { return unanswered_; }

  // Ready-made actions: choose this path in a file dialog and accept it; press Esc on a dialog.
  static std::function<void(QWidget*)> ChooseFile(const QString& path);
  static std::function<void(QWidget*)> PressEscape();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Poll();
  QTimer timer_;
  std::deque<std::function<void(QWidget*)>> actions_;
  QPointer<QWidget> lastDialog_;
  int unanswered_ = 0;
};
