// The peer of the start-up benchmark: the barest window Qt shows of the main window's size and
// kind (frameless, 520 x 330, one colour), built with the same compiler, flags and Qt. With
// "--with-text" it also shows one line of text, so that what Qt's fonts cost a window's first paint
// can be told apart from the rest.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
  window.setFixedSize(520, 330);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, QColor(98, 138, 178));
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  if (argc > 1 && std::strcmp(argv[1], "--with-text") == 0) (new QLabel("Ready", &window))->move(10, 10);
  window.show();
  return app.exec();
}
