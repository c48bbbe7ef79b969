#pragma once
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <string>

#include "core/encoder_output.h"
#include "engine/back_thread.h"
#include "toolkit/bit_btn.h"
#include "toolkit/form.h"

// The progress dialog of one encoder job: the two paths, the encoder's percentage, Cancel and
// Minimize. Cancel, Esc and the close box end it with mrCancel; the encoder's end with mrOk. The
// encoder's version, read from the encoder at encoderPath, is shown once known.
class TProcessForm : public TModalForm, public EncoderListener {
 public:
  TProcessForm(QWidget* owner, std::string encoderPath);

  void DoCreate() override { FormCreate(this); }

  // Components
  TBitBtn* BtnCancel;
  QLabel* LblStatus;
  QLabel* LblStatusValue;
  QProgressBar* PbrProcess;
  QPushButton* BtnMin;
  QLabel* LblSourceTitle;
  QLabel* LblDestTitle;
  QPlainTextEdit* MmoSourceFile;
  QPlainTextEdit* MmoDestFile;
  QLabel* LblLame;

  void FormCreate(QObject* sender);
  void FormShow(QObject* sender);
  void BtnMinClick(QObject* sender);

  // The encoder's percentage and whether it warned, from one piece of its output.
  void ShowOutput(const EncoderOutput& output);
  void EncodeDone();

  // Some piece of the encoder's output held "Warning".
  bool Warned() const { return FWarning; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OutputRead(const std::string& piece) override { ShowOutput(ParseEncoderOutput(piece)); }
  void EncoderEnded() override { EncodeDone(); }
  void ShowEncoderVersion();

  const std::string FEncoderPath;
  bool FWarning = false;
};

// The dialog of the job that runs; null when none does.
extern TProcessForm* ProcessForm;
