#include "forms/encode_to_mp3.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <exception>
#include <memory>

#include "core/paths.h"
#include "engine/back_thread.h"
#include "engine/encoder_process.h"
#include "forms/process_form.h"
#include "toolkit/application.h"

namespace {
// Makes the job's dialog, as ProcessForm, and frees it again, leaving ProcessForm null.
class ProcessFormScope {
 public:
  ProcessFormScope() {
    auto form = std::make_unique<TProcessForm>(Application->MainForm());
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
  if (QFileInfo(QString::fromStdString(besideProgram)).isExecutable()) return besideProgram;
  const QString onPath = QStandardPaths::findExecutable("lame");
  return onPath.isEmpty() ? besideProgram : onPath.toStdString();
}

bool EncodeToMp3(const std::string& source, const std::string& destination, const std::string& options) {
  const std::string encoderPath = EncoderPath();
  TEncoderProcess encoder;
  if (!encoder.Start(encoderPath, EncoderCommandLine(source, destination, options)))
    return ReportNotStarted(encoderPath);

  bool resumed = false;
  int result = mrCancel;
  bool warning = false;
  try {
    ProcessFormScope dialog;
    ProcessForm->MmoSourceFile->setPlainText(QString::fromStdString(source));
    ProcessForm->MmoDestFile->setPlainText(QString::fromStdString(destination));
    ProcessForm->FWarning = false;
    TBackThread reader(encoder.ReadPipe(), encoder.Process(), *ProcessForm);
    resumed = encoder.Resume();
    if (resumed) result = ProcessForm->ShowModal();
    if (result != mrOk) encoder.Terminate();
    // Only once the reader has left may the dialog go, and the handles with the encoder.
    reader.Finish();
    warning = ProcessForm->FWarning;
  } catch (const std::exception&) {
    return false;  // the dialog or the reader could not be set up; the child never ran
  }

  if (!resumed) return ReportNotStarted(encoderPath);
  if (result != mrOk) {
    std::remove(destination.c_str());  // cancelled: what the encoder had written is no MP3 file
    return false;
  }
  const bool succeeded = encoder.Succeeded();
  if (warning || !succeeded) Application->MessageBox("Error occurred in mp3 encoding...", "Error", MB_OK);
  if (!succeeded) std::remove(destination.c_str());
  return succeeded;
}
