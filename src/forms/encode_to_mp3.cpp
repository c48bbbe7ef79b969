#include "forms/encode_to_mp3.h"

#include <QFile>
#include <exception>
#include <memory>

#include "core/paths.h"
#include "engine/back_thread.h"
#include "engine/encoder_process.h"
#include "forms/process_form.h"
#include "platform/file_access.h"
#include "platform/replacing_file.h"
#include "toolkit/application.h"
#include "toolkit/qt_log.h"

namespace {
// Makes the job's dialog, as ProcessForm, and frees it again, leaving ProcessForm null.
class ProcessFormScope {
 public:
  explicit ProcessFormScope(const std::string& encoderPath) {
    auto form = std::make_unique<TProcessForm>(Application->MainForm(), encoderPath);
    form->DoCreate();
    ProcessForm = form.release();
  }
  ~ProcessFormScope() {
    delete ProcessForm;
    ProcessForm = nullptr;
  }
  ProcessFormScope(const ProcessFormScope&) = delete;
  ProcessFormScope& operator=(const ProcessFormScope&) = delete;
};

bool ReportNotStarted(const std::string& encoderPath) {
  Application->MessageBox("Can't start the MP3 encoder " + encoderPath + ".", "Error", MB_OK);
  return false;
}
}  // namespace

std::string EncoderPath() {
  const std::string besideProgram = ExtractFilePath(Application->ExeName()) + "lame";
  if (IsExecutableFile(besideProgram)) return besideProgram;
  const std::string onPath = FindProgramOnPath("lame");
  return onPath.empty() ? besideProgram : onPath;
}

bool EncodeToMp3(const std::string& source, const std::string& destination, const std::string& options) {
  const std::string encoderPath = EncoderPath();
  // The encoder writes beside the destination; an MP3 file already there stays until the new one is whole.
  TReplacingFile output(destination);
  if (!output.Made()) {
    Application->MessageBox("Can't create the MP3 file " + destination + ".", "Error", MB_OK);
    return false;
  }
  TEncoderProcess encoder;
  if (!encoder.Start(encoderPath, EncoderCommandLine(source, output.Path(), options)))
    return ReportNotStarted(encoderPath);

  bool resumed = false;
  bool warned = false;
  int result = mrCancel;
  try {
    ProcessFormScope dialog(encoderPath);
    ProcessForm->MmoSourceFile->setPlainText(QFile::decodeName(source.c_str()));
    ProcessForm->MmoDestFile->setPlainText(QFile::decodeName(destination.c_str()));
    TBackThread reader(encoder.ReadPipe(), encoder.Process(), *ProcessForm);
    resumed = encoder.Resume();
    // Also ends at once, as not confirmed, when the application is ending.
    if (resumed) result = ProcessForm->ShowModal();
    if (result != mrOk) encoder.Terminate();
    // Only once the reader has left may the dialog go, and the handles with the encoder.
    reader.Finish();
    warned = ProcessForm->Warned();
  } catch (const std::exception& error) {
    // The dialog or the reader could not be set up; the child never ran.
    qCWarning(FormsLog).noquote() << "Can't set up the conversion of" << QFile::decodeName(source.c_str()) + ":"
                                  << error.what();
    return false;
  }

  if (!resumed) return ReportNotStarted(encoderPath);
  if (result != mrOk) return false;  // cancelled: what the encoder had written goes with output
  // One verdict: the encoder ended well and wrote an MP3 file, which is now in the destination's place.
  // A warning is told, once, but does not change it.
  const char* failure = !encoder.Succeeded() ? "the encoder did not end with exit code 0"
                        : !output.Written()  ? "the encoder wrote nothing"
                        : !output.Replace()  ? "its file could not take the destination's place"
                                             : nullptr;
  if (failure)
    qCWarning(FormsLog).noquote() << "Converting" << QFile::decodeName(source.c_str()) << "to"
                                  << QFile::decodeName(destination.c_str()) << "failed:" << failure;
  if (warned)
    qCWarning(FormsLog).noquote() << "The encoder warned while converting" << QFile::decodeName(source.c_str());
  if (failure || warned) Application->MessageBox("Error occurred in mp3 encoding...", "Error", MB_OK);
  return !failure;
}
