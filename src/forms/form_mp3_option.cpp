#include "forms/form_mp3_option.h"

#include <QShowEvent>
#include <QStyleOptionComboBox>
#include <QWindow>
#include <algorithm>

#include "core/lame_options.h"
#include "forms/dialog_layout.h"
#include "toolkit/application.h"

TFormMP3Option* FormMP3Option = nullptr;

namespace {
QComboBox* PlaceList(QWidget* parent, const QRect& place) {
  auto* list = new QComboBox(parent);  // not editable: a choice from the list only
  list->setGeometry(place);
  return list;
}

// The lists keep their sizes: where the system's font is too wide for an item, the list's text is
// made narrower until every item fits.
void FitItemsToWidth(QComboBox* list) {
  QStyleOptionComboBox option;
  option.initFrom(list);
  const int room =
      list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list).width();
  QFont font = list->font();
  const auto widest = [&] {
    int width = 0;
    for (int i = 0; i < list->count(); ++i)
      width = std::max(width, QFontMetrics(font).horizontalAdvance(list->itemText(i)));
    return width;
  };
  if (widest() > room) font.setStretch(QFont::SemiCondensed);
  while (widest() > room && font.pixelSize() > 8) font.setPixelSize(font.pixelSize() - 1);
  list->setFont(font);
}
}  // namespace

TFormMP3Option::TFormMP3Option()
    : FBitRates(kMp3BitRates), FModeNames(kMp3ModeNames), FOptimizationNames(kMp3OptimizationNames) {
  SetDialogFrame(this, {247, 189});

  CmbOptimization = PlaceList(this, {8, 82, 107, 21});
  LblOptimization = PlaceLabel(this, {8, 62});
  CmbBitRate = PlaceList(this, {8, 30, 93, 21});
  LblBitRate = PlaceLabel(this, {8, 10});
  LblMode = PlaceLabel(this, {156, 10});
  CmbMode = PlaceList(this, {156, 30, 85, 21});
  BtnOk = new TBitBtn(this, bkOK);
  BtnOk->setGeometry(38, 156, 75, 25);
  BtnCancel = new TBitBtn(this, bkCancel);
  BtnCancel->setGeometry(138, 156, 75, 25);
  LblLameOption = PlaceLabel(this, {8, 130});
  LblLameOption->resize(227, 17);
  QFont optionFont = font();
  optionFont.setPixelSize(13);
  LblLameOption->setFont(optionFont);
  LblLameTitle = PlaceLabel(this, {8, 112});
  LblLameTitle->resize(161, 13);

  setTabOrder(CmbOptimization, CmbBitRate);
  setTabOrder(CmbBitRate, CmbMode);
  setTabOrder(CmbMode, BtnOk);
  setTabOrder(BtnOk, BtnCancel);

  connect(CmbBitRate, &QComboBox::activated, this, [this] { CmbBitRateChange(CmbBitRate); });
  connect(CmbMode, &QComboBox::activated, this, [this] { CmbModeChange(CmbMode); });
  connect(CmbOptimization, &QComboBox::activated, this, [this] { CmbOptimizationChange(CmbOptimization); });
}

void TFormMP3Option::FormCreate(QObject*) {
  setWindowTitle("MP3 Option");
  LblBitRate->setText("Bit Rate:");
  LblMode->setText("Mode:");
  LblOptimization->setText("Optimization:");
  LblLameTitle->setText("Current Lame options:");
  for (QLabel* label : {LblBitRate, LblMode, LblOptimization}) label->adjustSize();
  for (int32_t bitRate : FBitRates) CmbBitRate->addItem(QString::number(bitRate));
  CmbBitRate->setCurrentIndex(-1);
  for (const char* name : FModeNames) CmbMode->addItem(name);
  CmbMode->setCurrentIndex(1);
  for (const char* name : FOptimizationNames) CmbOptimization->addItem(name);
  CmbOptimization->setCurrentIndex(2);
}

void TFormMP3Option::CmbBitRateChange(QObject*) {
  FBitRate = FBitRates.at(static_cast<size_t>(CmbBitRate->currentIndex()));
  ShowLameOptions();
}

void TFormMP3Option::CmbModeChange(QObject*) {
  FMode = CmbMode->currentIndex();
  ShowLameOptions();
}

void TFormMP3Option::CmbOptimizationChange(QObject*) {
  FOptimization = CmbOptimization->currentIndex();
  ShowLameOptions();
}

void TFormMP3Option::Load(int32_t bitRate, int32_t mode, int32_t optimization) {
  // A bit rate that is not offered leaves the list without a selection.
  const auto offered = std::find(FBitRates.begin(), FBitRates.end(), bitRate);
  CmbBitRate->setCurrentIndex(static_cast<int>(offered - FBitRates.begin()));
  CmbMode->setCurrentIndex(mode);
  CmbOptimization->setCurrentIndex(optimization);
  FBitRate = bitRate;
  FMode = mode;
  FOptimization = optimization;
  ShowLameOptions();
}

void TFormMP3Option::ShowLameOptions() {
  LblLameOption->setText(QString::fromStdString(BuildLameOptions(FBitRate, FMode, FOptimization)));
}

void TFormMP3Option::showEvent(QShowEvent* event) {
  // At the first opening rather than at start-up: a narrower face can be a font file of its own,
  // which the program's start need not read.
  if (!listsFitted_) {
    for (QComboBox* list : {CmbBitRate, CmbMode, CmbOptimization}) FitItemsToWidth(list);
    listsFitted_ = true;
  }
  TModalForm::showEvent(event);
  // Over the main window, and the first list in the tab order holds the focus at every opening.
  if (QWidget* main = Application->MainForm(); main && main->isVisible()) {
    if (windowHandle() && main->windowHandle()) windowHandle()->setTransientParent(main->windowHandle());
    move(main->geometry().center() - rect().center());
  }
  CmbOptimization->setFocus();
}
