// Start-up: the application object, the four forms in their order, the message loop.
#include <QtGlobal>
#include <thread>

#include "forms/form_about_box.h"
#include "forms/form_main.h"
#include "forms/form_mp3_option.h"
#include "forms/form_setting.h"
#include "platform/termination_signals.h"
#include "sound/sound_card.h"
#include "toolkit/application.h"
#include "toolkit/font_configuration.h"
#include "toolkit/qt_log.h"
#include "toolkit/termination_watch.h"

namespace {
void PrepareWhatNeedsNoWindow() {
  LoadFontConfiguration();
  InstallSoundCard();
}
}  // namespace

int main(int argc, char** argv) {
  // Before anything that may fail and say so.
  InstallQtLog();
  // Then, so that a request to end during start-up, even while its first box is open, ends the
  // program as at any other time.
  CatchTerminationSignals();
  // The window's repaints are small (the level meter, a label). Through shared memory, each one
  // waits for the X server to have read the one before; sent on the connection, none waits, and
  // Qt's X thread is not woken to hear that it has. Only our own connection: the programs we start
  // get the user's setting.
  const bool drawingChosenHere = !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
  if (drawingChosenHere) qputenv("QT_XCB_NO_MITSHM", "1");
  // The font configuration and the sound library's start (which waits on the server for its list
  // of inputs) need no window: they are made on the other core while Qt opens the display, and
  // the forms, which measure text and show the inputs, wait for them. Both read the environment,
  // so nothing may change it meanwhile: Qt takes a launcher's startup notice out of it as it opens
  // the display, and with one there they are made after Qt's start instead.
  std::thread besideQt;
  if (!qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID")) besideQt = std::thread(PrepareWhatNeedsNoWindow);
  TQtApplication qtApplication(argc, argv);  // arguments are not the recorder's: none are read
  WatchTerminationRequests();
  if (besideQt.joinable())
    besideQt.join();
  else
    PrepareWhatNeedsNoWindow();
  if (drawingChosenHere) qunsetenv("QT_XCB_NO_MITSHM");
  try {
    Application->Initialize();
    Application->OnMainFormConstructed = [] { PostCloseOnTermination(FormMain->Handle()); };
    Application->CreateForm(FormMain);
    Application->CreateForm(FormSetting);
    Application->CreateForm(FormMP3Option);
    Application->CreateForm(FormAboutBox);
    Application->Run();
  } catch (const Exception& error) {
    Application->ShowException(error);
  } catch (...) {
    Application->ShowException(Exception(""));
  }
  Application->DestroyForms();
  return 0;
}
