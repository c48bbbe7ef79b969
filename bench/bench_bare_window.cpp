// The peer of the start-up benchmark: the barest window Qt shows of the main window's size and
// kind (frameless, 520 x 330, one colour), built with the same compiler, flags and Qt.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
  window.setFixedSize(520, 330);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, QColor(98, 138, 178));
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  window.show();
  return app.exec();
}
