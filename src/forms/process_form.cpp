#include "forms/process_form.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStyle>
#include <utility>

#include "core/encoder_output.h"
#include "forms/dialog_layout.h"
#include "forms/encoder_version_reader.h"
#include "toolkit/application.h"

TProcessForm* ProcessForm = nullptr;

namespace {
constexpr int kSmallFontPixels = 11;  // 8 point on the screens the dialog was laid out for

std::string encoderVersion;  // what the encoder printed for --version, once it has
QPointer<EncoderVersionReader> versionReader;

QString VersionLabelText() { return QString::fromStdString(EncoderVersionLabel(encoderVersion)); }

// A borderless read-only text in the dialog's colour that wraps a long path onto a second line.
QPlainTextEdit* PlacePathMemo(QWidget* parent, const QRect& place) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setGeometry(place);
  memo->setReadOnly(true);
  memo->setFrameShape(QFrame::NoFrame);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->document()->setDocumentMargin(0);
  QPalette palette = memo->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  memo->setPalette(palette);
  return memo;
}
}  // namespace

TProcessForm::TProcessForm(QWidget* owner, std::string encoderPath)
    : TModalForm(owner), FEncoderPath(std::move(encoderPath)) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(377, 169);
  QFont small = font();
  small.setPixelSize(kSmallFontPixels);
  setFont(small);

  // Created in tab order: Cancel first, so it has the focus when the dialog opens.
  BtnCancel = new TBitBtn(this, bkCancel);
  BtnCancel->setGeometry(10, 134, 81, 25);
  LblStatus = PlaceLabel(this, QPoint(8, 68));
  LblStatusValue = PlaceLabel(this, QPoint(58, 68));
  PbrProcess = new QProgressBar(this);
  PbrProcess->setGeometry(8, 86, 359, 11);
  PbrProcess->setTextVisible(false);
  BtnMin = new QPushButton(this);
  BtnMin->setGeometry(110, 134, 79, 25);
  BtnMin->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));
  // 94 pixels wide, so that the system's sans font fits, and clear of the memos.
  LblSourceTitle = PlaceLabel(this, QRect{8, 8, 94, 17});
  LblDestTitle = PlaceLabel(this, QRect{8, 36, 94, 17});
  MmoSourceFile = PlacePathMemo(this, {104, 8, 257, 27});
  MmoDestFile = PlacePathMemo(this, {104, 36, 257, 27});
  LblLame = PlaceLabel(this, QRect{8, 106, 359, 13});

  connect(BtnMin, &QPushButton::clicked, this, [this] { BtnMinClick(BtnMin); });
}

void TProcessForm::FormCreate(QObject*) {
  LblSourceTitle->setText("Source file:");
  LblDestTitle->setText("Destination file:");
  LblStatus->setText("Status:");
  LblStatus->adjustSize();
  LblStatusValue->setText("0%");
  LblStatusValue->adjustSize();
  BtnMin->setText("Minimize");
  ShowEncoderVersion();
  MmoSourceFile->clear();
  MmoDestFile->clear();
  PbrProcess->setRange(0, 100);
  PbrProcess->setValue(0);
}

// Known at once after the first job; asked for in the background before, and filled in when it comes.
void TProcessForm::ShowEncoderVersion() {
  LblLame->setText(VersionLabelText());
  if (!encoderVersion.empty() || versionReader) return;
  versionReader = new EncoderVersionReader(
      FEncoderPath,
      [](const std::string& output) {
        encoderVersion = output;
        if (ProcessForm) ProcessForm->LblLame->setText(VersionLabelText());
      },
      QCoreApplication::instance());
}

void TProcessForm::showEvent(QShowEvent* event) {
  FormShow(this);
  TModalForm::showEvent(event);
}

void TProcessForm::FormShow(QObject*) { setWindowTitle("Encoding in progress"); }

void TProcessForm::BtnMinClick(QObject*) { Application->Minimize(); }

void TProcessForm::ShowOutput(const EncoderOutput& output) {
  if (output.warning) FWarning = true;
  if (output.percentText) {
    LblStatusValue->setText(QString::fromStdString(*output.percentText + "%"));
    LblStatusValue->adjustSize();
    if (output.percent) PbrProcess->setValue(*output.percent);
  }
}

void TProcessForm::EncodeDone() { SetModalResult(mrOk); }
