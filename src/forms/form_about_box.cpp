/*
 * Builds the About box by hand at fixed pixel places: a sunken panel holding the program's icon
 * and four labels, and an OK button below it. The texts are set after placement, so the one-line
 * labels are sized to them last.
 */
#include "forms/form_about_box.h"

#include "forms/dialog_layout.h"
#include "forms/program_icon.h"

TFormAboutBox* FormAboutBox = nullptr;

TFormAboutBox::TFormAboutBox() {
  setWindowTitle("About");
  SetDialogFrame(this, {305, 213});

  Panel1 = new QFrame(this);
  Panel1->setGeometry(12, 10, 279, 161);
  Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setGeometry(22, 18, 33, 35);
  ProgramIcon->setScaledContents(true);
  // The icon is drawn at 64 by 64 for the screen's pixel ratio, then scaled into the 33 by 35
  // label so it stays sharp.
  ProgramIcon->setPixmap(::ProgramIcon().pixmap(QSize(64, 64), devicePixelRatio()));
  ProductName = PlaceLabel(Panel1, {88, 16});
  Version = PlaceLabel(Panel1, {88, 40});
  Copyright = PlaceLabel(Panel1, {10, 78});
  Comments = PlaceLabel(Panel1, {10, 108});
  Comments->resize(225, 37);
  Comments->setWordWrap(true);
  Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  BtnOk = new TBitBtn(this, bkOK);
  BtnOk->setGeometry(124, 180, 73, 25);

  ProductName->setText("Orvellis");
  Version->setText(ORVELLIS_VERSION);
  Copyright->setText("Copyright \u00A9 The Orvellis authors");
  Comments->setText("Orvellis is provided as it is, without any warranty. You use it at your own risk.");
  for (QLabel* label : {ProductName, Version, Copyright}) label->adjustSize();
}
