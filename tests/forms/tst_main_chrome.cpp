// The main window's chrome: its look, the button pictures, dragging by the title strip, the
// links, Help, Minimize, Exit, the keyboard, and the About box.
#include <QScrollBar>
#include <QtTest>
#include <memory>

#include "forms/form_about_box.h"
#include "forms/form_main.h"
#include "forms/help_file.h"
#include "forms/product_links.h"
#include "forms/track_list_row.h"
#include "support/main_window_on_card.h"
#include "support/modal_driver.h"
#include "toolkit/application.h"
#include "toolkit/shell.h"

namespace {
// Mean brightness of the visible pixels, and whether any of them has a colour.
struct Tone {
  double brightness = 0;
  bool coloured = false;
};

Tone ToneOf(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  Tone tone;
  int counted = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (qAlpha(pixel) < 128) continue;
      tone.brightness += qGray(pixel);
      tone.coloured |= qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel);
      ++counted;
    }
  if (counted) tone.brightness /= counted;
  return tone;
}

QImage IconPicture(const TToolButton* button, QIcon::Mode mode, qreal ratio = 1.0) {
  return button->icon().pixmap(button->iconSize(), ratio, mode).toImage();
}

void SendMouse(QWidget* widget, QEvent::Type type, QPoint place, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, place, widget->mapToGlobal(place), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}
}  // namespace

class MainChrome : public QObject {
  Q_OBJECT

  std::unique_ptr<MainWindowOnCard> window_;
  TFormMain* form_ = nullptr;
  std::unique_ptr<TFormAboutBox> about_;
  QList<QUrl> opened_;
  bool desktopOpens_ = true;  // false: the desktop has no opener (no xdg-utils)
  TShellOpener productOpener_;

  TToolButton* Button(const QString& hint) const {
    for (TToolButton* button : form_->findChildren<TToolButton*>())
      if (button->Hint() == hint) return button;
    return nullptr;
  }

 private slots:
  void init() {
    window_ = std::make_unique<MainWindowOnCard>();
    form_ = window_->form.get();
    about_ = std::make_unique<TFormAboutBox>();
    FormAboutBox = about_.get();
    opened_.clear();
    desktopOpens_ = true;
    productOpener_ = SetShellOpener([this](const QUrl& url) {
      opened_ << url;
      return desktopOpens_;
    });
  }
  void cleanup() {
    SetShellOpener(productOpener_);
    FormAboutBox = nullptr;
    about_.reset();
    form_ = nullptr;
    window_.reset();
  }

  void look() {
    QCOMPARE(form_->size(), QSize(520, 330));
    QVERIFY(form_->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(form_->windowTitle(), QString("Orvellis"));
    QVERIFY(!form_->windowIcon().isNull());
    const QImage shot = form_->grab().toImage();
    QCOMPARE(shot.pixelColor(5, 45), QColor(98, 138, 178));     // the window, under the title strip
    QCOMPARE(shot.pixelColor(400, 200), QColor(221, 221, 221));  // the empty list
    QCOMPARE(shot.pixelColor(210, 232), QColor(221, 221, 221));  // the panel, between its labels
    // The title strip is blue, with the name written in white at its left.
    const QImage title = shot.copy(0, 0, 520, 40);
    QVERIFY(ToneOf(title.copy(300, 0, 200, 40)).coloured);
    bool whiteName = false;
    for (int x = 10; x < 140 && !whiteName; ++x)
      for (int y = 5; y < 35 && !whiteName; ++y) whiteName = title.pixelColor(x, y) == QColor(Qt::white);
    QVERIFY(whiteName);
    QCOMPARE(form_->LblStatus->palette().color(QPalette::WindowText), QColor(Qt::red));
    QVERIFY(form_->LblStatus->font().bold());
    QCOMPARE(form_->LblStatus->font().pixelSize(), 13);
    QCOMPARE(form_->LblRun->palette().color(QPalette::WindowText), QColor(Qt::red));
    // The texts the panel shows fit their labels, and the two widened ones stay clear of the rest.
    const auto fits = [](QLabel* label, const QString& text) {
      return label->fontMetrics().horizontalAdvance(text) <= label->width();
    };
    for (const char* status : {"Ready", "Recording", "Record Paused", "Playing", "Play Paused"})
      QVERIFY2(fits(form_->LblStatus, status), status);
    QVERIFY(fits(form_->LblTime, "00:03:12 / 00:00:05"));
    for (QLabel* widened : {form_->LblStatus, form_->LblTime})
      for (QLabel* other : form_->PnlInfo->findChildren<QLabel*>())
        if (other != widened)
          QVERIFY2(!widened->geometry().intersects(other->geometry()),
                   qPrintable(widened->text() + " / " + other->text()));
    // The links are as wide as their texts, and the mail link ends before the web link begins.
    for (QLabel* link : {form_->LblMail, form_->LblWeb})
      QVERIFY(link->width() >= link->fontMetrics().horizontalAdvance(link->text()));
    QVERIFY(form_->LblMail->geometry().right() < form_->LblWeb->geometry().left());
    // Its pictures are read as what they are: guessing their format, Qt loads all its image
    // plugins, which start-up pays for in time and memory.
    QFile maps("/proc/self/maps");
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY(!maps.readAll().contains("/imageformats/"));
  }

  // Every button shows its own picture: brighter under the mouse, greyed when disabled, and
  // drawn for the screen's density rather than enlarged.
  // The list's cells and the meter are flat: grid lines, the selected row dark blue with white
  // text, and the meter a green column rising from the bottom inside its border.
  void listAndMeterLook() {
    for (int row = 0; row < 12; ++row)
      AppendTrackRow(form_->LvwSoundFile, std::to_string(row), "00:00:01", "/tmp/Untitled" + std::to_string(row) + ".wav");
    form_->LvwSoundFile->setCurrentItem(form_->LvwSoundFile->topLevelItem(1));
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    QWidget* cells = form_->LvwSoundFile->viewport();
    const QImage list = cells->grab().toImage();
    const QRect first = form_->LvwSoundFile->visualItemRect(form_->LvwSoundFile->topLevelItem(0));
    const QRect selected = form_->LvwSoundFile->visualItemRect(form_->LvwSoundFile->topLevelItem(1));
    QCOMPARE(list.pixelColor(first.left() + 1, first.center().y()), QColor(0xDD, 0xDD, 0xDD));
    QCOMPARE(list.pixelColor(first.left() + 1, first.bottom()), QColor(0xBE, 0xBE, 0xBE));  // the grid line
    QCOMPARE(list.pixelColor(selected.left() + 1, selected.center().y()), QColor(0x3C, 0x6F, 0xA6));
    bool whiteText = false;
    for (int x = selected.left(); x < selected.left() + 40 && !whiteText; ++x)
      for (int y = selected.top(); y < selected.bottom() && !whiteText; ++y)
        whiteText = list.pixelColor(x, y) == QColor(Qt::white);
    QVERIFY(whiteText);
    // Twelve rows do not fit: a flat scroll bar, its handle shorter than its groove, no arrows.
    QScrollBar* bar = form_->LvwSoundFile->verticalScrollBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->width(), 12);
    const QImage barShot = bar->grab().toImage();
    QCOMPARE(barShot.pixelColor(6, 1), QColor(0x8E, 0xA6, 0xBF));  // the handle starts at the very top
    QCOMPARE(barShot.pixelColor(6, bar->height() - 2), QColor(0xCB, 0xCB, 0xCB));

    QProgressBar* meter = form_->ProgressBarVol;
    const QSize inside = meter->size() - QSize(2, 2);
    for (int level : {0, 50, 100}) {
      meter->setValue(level);
      const QImage shot = meter->grab().toImage();
      QCOMPARE(shot.pixelColor(0, 0), QColor(0x6E, 0x6E, 0x6E));
      int green = 0;
      for (int y = 1; y <= inside.height(); ++y) {
        const QColor seen = shot.pixelColor(meter->width() / 2, y);
        QVERIFY(seen == QColor(0x2F, 0xA8, 0x4F) || seen == QColor(0xF4, 0xF4, 0xF4));
        if (seen == QColor(0x2F, 0xA8, 0x4F)) ++green;
        else QVERIFY2(green == 0, "the level rises from the bottom");
      }
      QCOMPARE(green, qRound(inside.height() * level / 100.0));
    }
  }

  void buttonPictures_data() {
    QTest::addColumn<QString>("hint");
    for (const char* hint : {"Record", "Pause", "Stop", "Play", "Settings", "MP3 Option", "Wav to Mp3",
                             "Save sound file as ...", "Remove selected file", "Convert to MP3", "Minimize", "Exit",
                             "About Orvellis", "Help"})
      QTest::newRow(hint) << QString(hint);
  }
  void buttonPictures() {
    QFETCH(QString, hint);
    TToolButton* button = Button(hint);
    QVERIFY(button);
    QCOMPARE(button->accessibleName(), hint);
    const QImage normal = IconPicture(button, QIcon::Normal);
    QCOMPARE(normal.size(), button->iconSize());
    const Tone plain = ToneOf(normal);
    QVERIFY(plain.coloured);
    QVERIFY(ToneOf(IconPicture(button, QIcon::Active)).brightness > plain.brightness);
    const Tone disabled = ToneOf(IconPicture(button, QIcon::Disabled));
    QVERIFY(!disabled.coloured);
    const QImage sharp = IconPicture(button, QIcon::Normal, 2.0);
    QCOMPARE(sharp.size(), button->iconSize() * 2);
    QCOMPARE(sharp.devicePixelRatio(), 2.0);
    for (TToolButton* other : form_->findChildren<TToolButton*>())
      if (other != button) QVERIFY2(IconPicture(other, QIcon::Normal) != normal, qPrintable(other->Hint()));
  }

  // Pause and Stop start disabled and show their greyed pictures.
  void disabledTransportIsGrey() {
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    for (TToolButton* button : {form_->TbnPause, form_->TbnStop}) {
      QVERIFY(!button->isEnabled());
      // Where the picture covers the button, what shows is grey.
      const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
      const QImage picture = IconPicture(button, QIcon::Normal).convertToFormat(QImage::Format_ARGB32);
      const QPoint corner((button->width() - picture.width()) / 2, (button->height() - picture.height()) / 2);
      int covered = 0;
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
          if (qAlpha(picture.pixel(x, y)) < 255) continue;
          const QColor seen = shown.pixelColor(corner + QPoint(x, y));
          QVERIFY2(seen.red() == seen.green() && seen.green() == seen.blue(), qPrintable(button->Hint()));
          ++covered;
        }
      QVERIFY(covered > picture.width() * picture.height() / 2);
    }
  }

  void dragByTitle_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("moved");
    QTest::newRow("left button") << Qt::LeftButton << QPoint(35, 20);
    QTest::newRow("right button") << Qt::RightButton << QPoint(0, 0);
    QTest::newRow("no button") << Qt::NoButton << QPoint(0, 0);
  }
  void dragByTitle() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, moved);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    form_->move(100, 100);
    const QPoint start = form_->pos();
    QVERIFY2(!form_->windowHandle()->startSystemMove(), "this platform moves windows itself; drag by hand there");
    QLabel* title = form_->ImageTitle;
    if (button != Qt::NoButton) SendMouse(title, QEvent::MouseButtonPress, {100, 20}, button, button);
    // The window follows, so the point pressed stays under the mouse: the second move is relative
    // to the window where the first one left it.
    SendMouse(title, QEvent::MouseMove, {130, 35}, Qt::NoButton, button);
    SendMouse(title, QEvent::MouseMove, {105, 25}, Qt::NoButton, button);
    if (button != Qt::NoButton) SendMouse(title, QEvent::MouseButtonRelease, {105, 25}, button, Qt::NoButton);
    QCOMPARE(form_->pos() - start, moved);
  }

  void links_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QUrl>("address");
    QTest::addColumn<QString>("hint");
    QTest::newRow("web") << "Home Page" << QUrl(kHomePageUrl) << QString(kHomePageUrl);
    QTest::newRow("mail") << "Supprot Mail" << QUrl(QString("mailto:") + kSupportMailAddress)
                          << QString(kSupportMailAddress);
  }
  void links() {
    QFETCH(QString, text);
    QFETCH(QUrl, address);
    QFETCH(QString, hint);
    QLabel* link = form_->LblWeb->text() == text ? form_->LblWeb : form_->LblMail;
    QLabel* other = link == form_->LblWeb ? form_->LblMail : form_->LblWeb;
    QCOMPARE(link->text(), text);
    QCOMPARE(link->toolTip(), hint);
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    const auto colour = [](QLabel* label) { return label->palette().color(QPalette::WindowText); };
    QCOMPARE(colour(link), QColor(Qt::white));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(link, &enter);
    QCOMPARE(colour(link), QColor(Qt::red));
    QCOMPARE(colour(other), QColor(Qt::white));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    QCOMPARE(colour(link), QColor(Qt::white));

    // Pressed and released elsewhere is no click; a click opens the address, once.
    SendMouse(link, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(link, QEvent::MouseButtonRelease, {5, link->height() + 20}, Qt::LeftButton, Qt::NoButton);
    QVERIFY(opened_.isEmpty());
    QTest::mouseClick(link, Qt::LeftButton, {}, {5, 5});
    QCOMPARE(opened_, QList<QUrl>{address});
  }

  void helpFilePath_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("help");
    QTest::newRow("program folder") << "/opt/orvellis/orvellis" << "/opt/orvellis/help.html";
    QTest::newRow("root folder") << "/orvellis" << "/help.html";
    QTest::newRow("blanks and marks") << "/home/a b/#1 ü/orvellis" << "/home/a b/#1 ü/help.html";
  }
  void helpFilePath() {
    QFETCH(QString, program);
    QFETCH(QString, help);
    QCOMPARE(QString::fromStdString(HelpFilePath(program.toStdString())), help);
  }

  // Help asks the desktop for help.html beside the program, and says nothing of its own when the
  // page is missing (the desktop's opener reports that, or not); a desktop without an opener gets
  // a message, since nothing else would show.
  void help_data() {
    QTest::addColumn<bool>("desktopOpens");
    QTest::newRow("the desktop opens it") << true;
    QTest::newRow("no opener") << false;
  }
  void help() {
    QFETCH(bool, desktopOpens);
    desktopOpens_ = desktopOpens;
    ModalDriver driver;
    const QString page = QCoreApplication::applicationDirPath() + "/help.html";
    QVERIFY(!QFileInfo::exists(page));
    form_->TbnHelp->click();
    QCOMPARE(opened_, QList<QUrl>{QUrl::fromLocalFile(page)});
    QCoreApplication::processEvents();  // a message box would be on its way now
    if (desktopOpens) {
      QVERIFY(driver.messages.empty());
    } else {
      QCOMPARE(driver.messages.size(), size_t(1));
      QCOMPARE(driver.messages[0].caption, QString("Error"));
      QCOMPARE(driver.messages[0].text, "The help page " + page +
                                            " could not be opened: there is no program to open it. Installing "
                                            "xdg-utils lets the web browser show it.");
    }
    QCOMPARE(driver.unansweredDialogs(), 0);
    QCOMPARE(form_->State(), tsIdle);
  }

  void minimize() {
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    form_->TbnMinimize->click();
    QTRY_VERIFY(form_->isMinimized());
    QCOMPARE(form_->State(), tsIdle);
  }

  void exitWhenIdle() {
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    form_->TbnExit->click();
    QVERIFY(!form_->isVisible());
    QCOMPARE(form_->State(), tsIdle);
  }

  // Every enabled tool button is reached with Tab, and Space presses the one with the focus.
  void keyboard() {
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    QSet<QWidget*> reached;
    form_->TbnRecord->setFocus();
    for (int step = 0; step < 40; ++step) {
      reached << QApplication::focusWidget();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (TToolButton* button : form_->findChildren<TToolButton*>())
      QVERIFY2(reached.contains(button) == button->isEnabled(), qPrintable(button->Hint()));
    form_->TbnHelp->setFocus();
    QTest::keyClick(form_->TbnHelp, Qt::Key_Space);
    QCOMPARE(opened_.size(), 1);
  }

  void aboutBox() {
    QCOMPARE(about_->windowTitle(), QString("About"));
    QCOMPARE(about_->size(), QSize(305, 213));
    QCOMPARE(about_->ProductName->text(), QString("Orvellis"));
    QCOMPARE(about_->Version->text(), QString("1.1.0"));
    QVERIFY(!about_->Copyright->text().isEmpty());
    QVERIFY(!about_->ProgramIcon->pixmap().isNull());
    // The texts fit their places: the rights line inside the panel, the notice in its fixed box.
    QVERIFY(about_->Copyright->geometry().right() < about_->Panel1->width());
    QVERIFY(about_->Comments->heightForWidth(about_->Comments->width()) <= about_->Comments->height());
    QCOMPARE(about_->BtnOk->text(), QString("OK"));
    QVERIFY(!about_->BtnOk->icon().isNull());
  }

  // About shows the box modally, every time, and OK, Enter or Esc close it; nothing else changes.
  void aboutOpens_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("OK button") << 0;
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
  }
  void aboutOpens() {
    QFETCH(int, key);
    for (int opening = 0; opening < 2; ++opening) {
      ModalDriver driver;
      bool shown = false;
      driver.OnNextDialog([&](QWidget* dialog) {
        shown = dialog == about_.get() && about_->isModal() && about_->isVisible();
        if (key) QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        else about_->BtnOk->click();
      });
      form_->TbnAbout->click();
      QVERIFY(shown);
      QVERIFY(about_->isHidden());
      QCOMPARE(about_->result(), key == Qt::Key_Escape ? mrCancel : mrOk);
    }
    QCOMPARE(form_->State(), tsIdle);
    QVERIFY(opened_.isEmpty());
  }
};

QTEST_MAIN(MainChrome)
#include "tst_main_chrome.moc"
