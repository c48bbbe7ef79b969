// Image lists drawn at any density, their looks, the icons made from them, the raw picture files
// the build writes for them, and the addresses
// that ShellOpen hands to the desktop.
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "toolkit/image_list.h"
#include "toolkit/raw_picture.h"
#include "toolkit/shell.h"

namespace {
const QColor kRed(200, 40, 40);

// A red square with a transparent rim one logical pixel wide, so a test sees where the drawing
// was asked to go.
void DrawSquare(QPainter& painter, const QRectF& cell) { painter.fillRect(cell.adjusted(1, 1, -1, -1), kRed); }

std::shared_ptr<TImageList> Squares(TImageList::Look look, int count = 1) {
  auto list = std::make_shared<TImageList>(QSize(10, 6), look);
  for (int i = 0; i < count; ++i) list->Add(DrawSquare);
  return list;
}

QColor Centre(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }
QColor Centre(const QPixmap& pixmap) { return Centre(pixmap.toImage()); }
}  // namespace

class ImageList : public QObject {
  Q_OBJECT
 private slots:
  // The picture has as many pixels as the density asks for, and the drawing fills the cell in
  // logical pixels: the rim stays one logical pixel wide.
  void density_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1") << 1.0;
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("2") << 2.0;
  }
  void density() {
    QFETCH(qreal, ratio);
    const QImage picture = Squares(TImageList::Look::Plain)->Picture(0, ratio);
    QCOMPARE(picture.size(), (QSizeF(10, 6) * ratio).toSize());
    QCOMPARE(picture.devicePixelRatio(), ratio);
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
    const int inside = static_cast<int>(std::ceil(ratio));
    QCOMPARE(picture.pixelColor(inside, inside), kRed);
    QCOMPARE(picture.pixelColor(picture.width() - 1 - inside, picture.height() - 1 - inside), kRed);
  }

  void outsideTheList() {
    const auto list = Squares(TImageList::Look::Plain, 2);
    QVERIFY(list->Picture(-1).isNull());
    QVERIFY(list->Picture(2).isNull());
    QVERIFY(ImageListIcon(list, nullptr, nullptr, 2).isNull());
    QVERIFY(!ImageListIcon(list, nullptr, nullptr, 1).isNull());
  }

  // Brighter lifts every channel and keeps the hue; greyed has no colour left; both keep what is
  // transparent transparent.
  void looks() {
    const QImage plain = Squares(TImageList::Look::Plain)->Picture(0);
    const QImage brighter = Squares(TImageList::Look::Brighter)->Picture(0);
    const QImage greyed = Squares(TImageList::Look::Greyed)->Picture(0);
    const QColor lifted = Centre(brighter);
    QVERIFY(lifted.red() > kRed.red() && lifted.green() > kRed.green() && lifted.blue() > kRed.blue());
    QVERIFY(lifted.red() > lifted.green() + 100);
    const QColor grey = Centre(greyed);
    QVERIFY(grey.red() == grey.green() && grey.green() == grey.blue());
    QVERIFY(grey.red() > qGray(kRed.rgb()));  // washed out, as a control that cannot be used
    for (const QImage& picture : {brighter, greyed}) {
      QCOMPARE(picture.size(), plain.size());
      QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
    }
  }

  // Each mode of the icon comes from its own list; a missing hot picture falls back to the
  // normal one and a missing disabled picture to the normal one greyed.
  void iconModes_data() {
    QTest::addColumn<bool>("withHot");
    QTest::addColumn<bool>("withDisabled");
    QTest::newRow("all three lists") << true << true;
    QTest::newRow("normal only") << false << false;
  }
  void iconModes() {
    QFETCH(bool, withHot);
    QFETCH(bool, withDisabled);
    const auto normal = Squares(TImageList::Look::Plain);
    const auto hot = std::make_shared<TImageList>(QSize(10, 6));
    hot->Add([](QPainter& painter, const QRectF& cell) { painter.fillRect(cell, Qt::yellow); });
    const auto disabled = std::make_shared<TImageList>(QSize(10, 6));
    disabled->Add([](QPainter& painter, const QRectF& cell) { painter.fillRect(cell, Qt::darkGray); });
    const QIcon icon = ImageListIcon(normal, withHot ? hot : nullptr, withDisabled ? disabled : nullptr, 0);
    const QSize size(10, 6);
    QCOMPARE(Centre(icon.pixmap(size, 1.0, QIcon::Normal)), kRed);
    QCOMPARE(Centre(icon.pixmap(size, 1.0, QIcon::Selected)), kRed);
    QCOMPARE(Centre(icon.pixmap(size, 1.0, QIcon::Active)), withHot ? QColor(Qt::yellow) : kRed);
    QCOMPARE(Centre(icon.pixmap(size, 1.0, QIcon::Disabled)),
             withDisabled ? QColor(Qt::darkGray) : Centre(Squares(TImageList::Look::Greyed)->Picture(0)));
    const QPixmap sharp = icon.pixmap(size, 2.0, QIcon::Active);
    QCOMPARE(sharp.size(), size * 2);
  }

  // An icon is never drawn larger than its cell, and a smaller place keeps its proportions.
  void iconSizes() {
    const QIcon icon = ImageListIcon(Squares(TImageList::Look::Plain), nullptr, nullptr, 0);
    QCOMPARE(icon.actualSize(QSize(100, 100)), QSize(10, 6));
    QCOMPARE(icon.actualSize(QSize(5, 5)), QSize(5, 3));
    QCOMPARE(icon.pixmap(QSize(5, 5)).size(), QSize(5, 3));
  }

  // A picture file is drawn from the variant least enlarged for the density asked for: the file
  // itself (a PNG or a raw picture), or name@2x.png beside it; a file alone serves every density,
  // one missing draws nothing.
  void pictureFiles_data() {
    QTest::addColumn<QString>("single");  // the file at single density
    QTest::addColumn<bool>("withDouble");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QColor>("seen");
    QTest::newRow("single density") << "picture.png" << true << 1.0 << QColor(Qt::red);
    QTest::newRow("between the two") << "picture.png" << true << 1.5 << QColor(Qt::blue);
    QTest::newRow("double density") << "picture.png" << true << 2.0 << QColor(Qt::blue);
    QTest::newRow("beyond the double") << "picture.png" << true << 3.0 << QColor(Qt::blue);
    QTest::newRow("no double, at two") << "picture.png" << false << 2.0 << QColor(Qt::red);
    QTest::newRow("raw, single density") << "picture.argb" << true << 1.0 << QColor(Qt::red);
    QTest::newRow("raw, its double") << "picture.argb" << true << 2.0 << QColor(Qt::blue);
  }
  void pictureFiles() {
    QFETCH(QString, single);
    QFETCH(bool, withDouble);
    QFETCH(qreal, ratio);
    QFETCH(QColor, seen);
    QTemporaryDir folder;
    const auto save = [&](const QString& name, QSize size, QColor colour) {
      QImage image(size, QImage::Format_ARGB32);
      image.fill(colour);
      const QString file = folder.filePath(name);
      QVERIFY(name.endsWith(kRawPictureSuffix) ? WriteRawPicture(image, file) : image.save(file));
    };
    save(single, QSize(10, 6), Qt::red);
    if (withDouble) save("picture@2x.png", QSize(20, 12), Qt::blue);
    TImageList list(QSize(10, 6));
    list.AddFile(folder.filePath(single));
    list.AddFile(folder.filePath("missing.png"));
    const QImage picture = list.Picture(0, ratio);
    QCOMPARE(picture.size(), (QSizeF(10, 6) * ratio).toSize());
    QCOMPARE(Centre(picture), seen);
    QCOMPARE(qAlpha(Centre(list.Picture(1, ratio)).rgba()), 0);
    // The denser file is read when first needed, also after the list has drawn at one density.
    QCOMPARE(Centre(list.Picture(0, 2.0)), withDouble ? QColor(Qt::blue) : QColor(Qt::red));
  }

  // A raw picture keeps every pixel, translucent ones too; a file that is not one whole reads as
  // no picture.
  void rawPictures() {
    QTemporaryDir folder;
    QImage picture(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) picture.setPixel(x, y, qRgba(40 * x, 80 * y, 200, 50 + 40 * x));
    const QString file = folder.filePath("p.argb");
    QVERIFY(WriteRawPicture(picture, file));
    QCOMPARE(ReadRawPicture(file), picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));

    QFile bytes(file);
    QVERIFY(bytes.open(QIODevice::ReadOnly));
    const QByteArray whole = bytes.readAll();
    const auto broken = [&](const QByteArray& content) {
      const QString path = folder.filePath("broken.argb");
      QFile out(path);
      if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(content) != content.size()) return false;
      out.close();
      return ReadRawPicture(path).isNull();
    };
    QVERIFY(broken(whole.left(whole.size() - 1)));            // cut short
    QVERIFY(broken(whole + "x"));                             // longer than its head says
    QVERIFY(broken(QByteArray("PNG1") + whole.mid(4)));       // not our kind of file
    QVERIFY(broken(whole.left(12)));                          // a head alone
    QVERIFY(ReadRawPicture(folder.filePath("missing.argb")).isNull());

    // The program's own pictures are used where they lie, and a change to one is made on a copy:
    // their pages are the program's and cannot be written.
    for (const QString picture : {"title", "button/record", "button/exit", "word/save_as", "word/help"}) {
      const QResource held(":/skin/" + picture + ".argb");
      QImage image = ReadRawPicture(held.fileName());
      QVERIFY2(!image.isNull(), qPrintable(picture));
      QCOMPARE(static_cast<const void*>(image.constBits()), static_cast<const void*>(held.data() + 12));
      const QString copy = folder.filePath("copy.argb");
      QFile::remove(copy);
      QVERIFY(QFile::copy(held.fileName(), copy));
      QCOMPARE(ReadRawPicture(copy), image);
      image.setPixel(0, 0, qRgba(1, 2, 3, 4));
      QCOMPARE(image.pixel(0, 0), qRgba(1, 2, 3, 4));
      QCOMPARE(ReadRawPicture(held.fileName()), ReadRawPicture(copy));
    }
  }

  // A path becomes a file address whole, from its bytes; an address with a scheme is handed on as
  // it is.
  void shellAddresses_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("address");
    QTest::newRow("help page") << QByteArray("/usr/lib/orvellis/help.html")
                               << QUrl::fromLocalFile("/usr/lib/orvellis/help.html").toEncoded();
    QTest::newRow("marks in the path") << QString("/home/a b/#1?x ü/help.html").toUtf8()
                                       << QUrl::fromLocalFile("/home/a b/#1?x ü/help.html").toEncoded();
    QTest::newRow("a folder name that is not UTF-8") << QByteArray("/home/caf\xe9/help.html")
                                                     << QByteArray("file:///home/caf%E9/help.html");
    QTest::newRow("web") << QByteArray("https://www.example.org/orvellis/")
                         << QByteArray("https://www.example.org/orvellis/");
    QTest::newRow("mail") << QByteArray("mailto:someone@example.org") << QByteArray("mailto:someone@example.org");
  }
  void shellAddresses() {
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, address);
    QList<QUrl> asked;
    const TShellOpener product = SetShellOpener([&](const QUrl& url) {
      asked << url;
      return true;
    });
    ShellOpen(target.toStdString());
    SetShellOpener(product);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].toEncoded(), address);
  }
};

QTEST_MAIN(ImageList)
#include "tst_image_list.moc"
