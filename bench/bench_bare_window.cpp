// The peer of the start-up benchmark: the barest window Qt shows of the main window's size and
// kind (frameless, 520 x 330, one colour), built with the same compiler, flags and Qt. With
// "--with-text" it also shows one line of text, so that what Qt's fonts cost a window's first paint
// can be told apart from the rest. With "--meter" it is the peer of a window recording: the line of
// text becomes a running time, changed once a second, beside a flat level meter set ten times a
// second, what any recorder's window showing its take pays for Qt's repaints (run it with
// QT_XCB_NO_MITSHM=1 to draw as Orvellis does). With "--recorder-layout" it shows, instead of
// the text, what the recorder builds before its first paint (recorder_layout.h).
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstring>

#include "recorder_layout.h"

namespace {
// A green column on light grey, as high as the level.
class LevelMeter : public QWidget {
 public:
  using QWidget::QWidget;
  void SetLevel(int percent) {
    level_ = percent;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF4, 0xF4, 0xF4));
    const int high = height() * level_ / 100;
    painter.fillRect(0, height() - high, width(), high, QColor(0x2F, 0xA8, 0x4F));
  }

 private:
  int level_ = 0;
};
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
  window.setFixedSize(520, 330);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, QColor(98, 138, 178));
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  const bool meter = argc > 1 && std::strcmp(argv[1], "--meter") == 0;
  std::vector<std::unique_ptr<QDialog>> dialogs;
  if (argc > 1 && std::strcmp(argv[1], "--recorder-layout") == 0) dialogs = BuildRecorderLayout(window);
  if (meter || (argc > 1 && std::strcmp(argv[1], "--with-text") == 0)) {
    auto* text = new QLabel("00:00:00", &window);
    text->move(10, 10);
    if (meter) {
      auto* level = new LevelMeter(&window);
      level->setGeometry(390, 230, 7, 43);
      auto* tick = new QTimer(&window);
      QObject::connect(tick, &QTimer::timeout, [level, text, ticks = 0]() mutable {
        level->SetLevel(20 + (ticks * 37) % 60);  // a level that moves, as speech does
        if (++ticks % 10 == 0) text->setText(QString("00:00:%1").arg(ticks / 10 % 60, 2, 10, QChar('0')));
      });
      tick->start(100);
    }
  }
  window.show();
  return app.exec();
}
