// A build step, not part of the program: draws the main window's pictures (the title strip, the
// round buttons, the word buttons and the program's icon) once at the size the window shows them,
// as raw pixels that start-up reads without decoding, and once at twice that for high-density
// screens, as PNG (read only on such a screen), so that the program never parses an SVG file or
// draws a picture while it starts.
//   render_skin RESOURCES_FOLDER OUTPUT_FOLDER
#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "toolkit/raw_picture.h"

namespace {
using Drawing = std::function<void(QPainter&, const QRectF&)>;

const QSize kButtonCell(44, 44);
const QSize kWordCell(72, 22);
const QSize kTitleStrip(520, 40);
const QSize kIcon(64, 64);

QString resources;

// The sans font the program's windows use, at a pixel size.
QFont SansFont(int pixelSize, bool bold = false) {
  QFont font = QGuiApplication::font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

Drawing Svg(const QString& name) {
  auto renderer = std::make_shared<QSvgRenderer>(resources + "/" + name + ".svg");
  if (!renderer->isValid()) std::fprintf(stderr, "render_skin: cannot read %s.svg\n", qPrintable(name));
  return [renderer](QPainter& painter, const QRectF& place) { renderer->render(&painter, place); };
}

// A sign on the round button, with the button's gloss over it.
Drawing ButtonPicture(const QString& sign) {
  const Drawing face = Svg("pictures/button/face"), gloss = Svg("pictures/button/gloss");
  const Drawing signDrawing = Svg("pictures/button/" + sign);
  return [=](QPainter& painter, const QRectF& cell) {
    face(painter, cell);
    signDrawing(painter, cell);
    gloss(painter, cell);
  };
}

// A small picture followed by the word, in white with a soft shadow.
Drawing WordPicture(const QString& picture, const QString& word) {
  const Drawing pictureDrawing = Svg("pictures/word/" + picture);
  return [pictureDrawing, word](QPainter& painter, const QRectF& cell) {
    pictureDrawing(painter, QRectF(2, 3, 16, 16));
    const QRectF textPlace(22, 0, cell.width() - 22, cell.height());
    QFont font = SansFont(12, true);
    while (font.pixelSize() > 8 && QFontMetricsF(font).horizontalAdvance(word) > textPlace.width())
      font.setPixelSize(font.pixelSize() - 1);
    painter.setFont(font);
    painter.setPen(QColor(16, 36, 60, 150));
    painter.drawText(textPlace.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, word);
    painter.setPen(Qt::white);
    painter.drawText(textPlace, Qt::AlignLeft | Qt::AlignVCenter, word);
  };
}

// The title strip: the name in white on deep blue, brushed with fine diagonal lines, a faint
// sound wave running through it.
void TitleStrip(QPainter& painter, const QRectF& place) {
  const qreal width = place.width(), height = place.height();
  QLinearGradient ground(0, 0, 0, height);
  ground.setColorAt(0, QColor(0x1B, 0x3E, 0x68));
  ground.setColorAt(0.45, QColor(0x3F, 0x70, 0xA6));
  ground.setColorAt(0.55, QColor(0x34, 0x62, 0x98));
  ground.setColorAt(1, QColor(0x12, 0x2D, 0x4E));
  painter.fillRect(place, ground);

  for (qreal x = -height; x < width; x += 3) {
    painter.setPen(QPen(QColor(255, 255, 255, 13), 1));
    painter.drawLine(QPointF(x, 0), QPointF(x + height, height));
    painter.setPen(QPen(QColor(0, 0, 0, 16), 1));
    painter.drawLine(QPointF(x + 1.5, 0), QPointF(x + 1.5 + height, height));
  }

  painter.setPen(QPen(QColor(180, 214, 246, 70), 1.6, Qt::SolidLine, Qt::RoundCap));
  const qreal middle = height / 2, waveStart = 170;
  for (qreal x = waveStart; x < width - 12; x += 3.5) {
    const qreal t = (x - waveStart) / (width - 12 - waveStart);
    const qreal envelope = std::sin(t * M_PI) * (0.55 + 0.45 * std::sin(x * 0.045));
    const qreal reach = 3 + envelope * (height / 2 - 8) * std::fabs(std::sin(x * 0.31) + 0.4 * std::sin(x * 0.17));
    painter.drawLine(QPointF(x, middle - reach), QPointF(x, middle + reach));
  }

  painter.setPen(QColor(255, 255, 255, 60));
  painter.drawLine(QPointF(0, 0.5), QPointF(width, 0.5));
  painter.setPen(QColor(8, 22, 40, 200));
  painter.drawLine(QPointF(0, height - 0.5), QPointF(width, height - 0.5));

  QFont font = SansFont(26, true);
  font.setItalic(true);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  painter.setFont(font);
  const QRectF namePlace(16, 0, width - 16, height);
  painter.setPen(QColor(0, 0, 0, 130));
  painter.drawText(namePlace.translated(2, 2), Qt::AlignLeft | Qt::AlignVCenter, "Orvellis");
  painter.setPen(Qt::white);
  painter.drawText(namePlace, Qt::AlignLeft | Qt::AlignVCenter, "Orvellis");
}

// name.argb at the size given and name@2x.png at twice that.
bool Render(const QString& folder, const QString& name, QSize size, const Drawing& drawing) {
  for (int ratio : {1, 2}) {
    QImage picture(size * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
      QPainter painter(&picture);
      painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
      painter.scale(ratio, ratio);
      drawing(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    const QString file = folder + "/" + name + (ratio == 1 ? kRawPictureSuffix : QString("@2x.png"));
    if (!(ratio == 1 ? WriteRawPicture(picture, file) : picture.save(file))) {
      std::fprintf(stderr, "render_skin: cannot write %s\n", qPrintable(file));
      return false;
    }
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  // Qt wants a runtime folder, and makes one in /tmp where none is set: the build keeps its own.
  if (argc == 3 && !qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
    const std::filesystem::path runtime = std::filesystem::path(argv[2]) / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", QByteArray(runtime.c_str()));
  }
  QGuiApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: render_skin RESOURCES_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  resources = argv[1];
  const QString out = argv[2];
  if (!QDir().mkpath(out + "/button") || !QDir().mkpath(out + "/word")) return 1;
  bool ok = Render(out, "title", kTitleStrip, TitleStrip) && Render(out, "icon", kIcon, Svg("orvellis"));
  for (const char* sign : {"record", "pause", "stop", "play", "settings", "mp3_option", "wave_to_mp3", "minimize", "exit"})
    ok = ok && Render(out, QString("button/") + sign, kButtonCell, ButtonPicture(sign));
  const std::pair<const char*, const char*> words[] = {
      {"save_as", "Save as"}, {"remove", "Remove"}, {"convert", "Convert"}, {"about", "About"}, {"help", "Help"}};
  for (const auto& [picture, word] : words) ok = ok && Render(out, QString("word/") + picture, kWordCell, WordPicture(picture, word));
  return ok ? 0 : 1;
}
