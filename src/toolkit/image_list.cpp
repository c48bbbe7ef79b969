/*
 * Renders pictures on demand. A TImageList holds drawing callbacks; Picture paints one into a
 * transparent image of the requested physical size, gives it the list's look through WithLook, and
 * caches it by index and pixel size. ImageDrawing makes a callback that reads a file, and its @2x
 * variant when that is needed, through ReadPicture and DenserVariant. ImageListIconEngine lets
 * QIcon draw from a normal, a hot and a disabled list, choosing one by icon mode and greying the
 * normal picture when no disabled one exists.
 */
#include "toolkit/image_list.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "toolkit/raw_picture.h"

TImageList::TImageList(QSize cellSize, Look look) : cellSize_(cellSize), look_(look) {}

void TImageList::Add(Drawing drawing) { drawings_.push_back(std::move(drawing)); }

void TImageList::AddFile(const QString& fileName) { Add(ImageDrawing(fileName)); }

QImage TImageList::Picture(int index, QSize size, qreal devicePixelRatio) const {
  // An index outside the list, an empty size or a ratio of zero or less gives a null image, and
  // nothing is drawn or cached.
  if (index < 0 || index >= Count() || size.isEmpty() || devicePixelRatio <= 0) return {};
  // Physical pixels, rounded: 16x16 at ratio 1.5 gives 24x24. This is also the cache key, so
  // requests that come to the same pixel size share one entry.
  const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
  const auto key = std::make_pair(index, std::make_pair(pixels.width(), pixels.height()));
  QImage picture;
  if (const auto found = rendered_.find(key); found != rendered_.end()) {
    picture = found->second;
  } else {
    picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's contents are undefined, so it is cleared before any drawing.
    picture.fill(Qt::transparent);
    // With the ratio set first, the painter works in logical units, so the drawing gets the
    // logical rectangle and still covers every physical pixel.
    picture.setDevicePixelRatio(devicePixelRatio);
    {
      QPainter painter(&picture);
      painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
      drawings_[static_cast<size_t>(index)](painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    // The look is applied once here, so the cache holds finished pictures.
    picture = WithLook(picture, look_);
    rendered_.emplace(key, picture);
  }
  // A cached entry may have been made under another ratio with the same pixel size, so the
  // returned image gets the ratio asked for.
  picture.setDevicePixelRatio(devicePixelRatio);
  return picture;
}

TImageList::Drawing ImageDrawing(const QString& fileName) {
  struct Variants {
    QString fileName;
    QImage plain, dense;  // as the file is, and its variant for twice the density
    bool plainRead = false, denseRead = false;
  };
  // std::function copies the lambda, so the state is shared and every copy reads each file at most
  // once.
  auto variants = std::make_shared<Variants>(Variants{fileName, {}, {}, false, false});
  return [variants](QPainter& painter, const QRectF& place) {
    // A flag, not isNull, marks the read as done, so a missing file is tried only once.
    if (!variants->plainRead) {
      variants->plainRead = true;
      variants->plain = ReadPicture(variants->fileName);
    }
    // The denser file only when the plain one would be enlarged: most screens never need it.
    const qreal pixels = painter.deviceTransform().mapRect(place).width();
    // The 0.5 allows for rounding. A plain image 16 wide in a place 32 pixels wide counts as
    // enlarged, so the dense file is read. A plain image that could not be read also counts as
    // enlarged.
    const bool enlarged = variants->plain.isNull() || variants->plain.width() < pixels - 0.5;
    if (enlarged && !variants->denseRead) {
      variants->denseRead = true;
      variants->dense = ReadPicture(DenserVariant(variants->fileName));
    }
    // When the dense file is missing the plain image is drawn; when both are null nothing is
    // drawn.
    const QImage& image = enlarged && !variants->dense.isNull() ? variants->dense : variants->plain;
    if (!image.isNull()) painter.drawImage(place, image);
  };
}

QImage ReadPicture(const QString& fileName) {
  if (fileName.endsWith(kRawPictureSuffix)) return ReadRawPicture(fileName);
  QImageReader reader(fileName, "png");
  reader.setAutoDetectImageFormat(false);  // else every image plugin is loaded and asked first
  return reader.read();
}

QString DenserVariant(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf('.');
  return (dot < 0 ? fileName : fileName.left(dot)) + "@2x.png";
}

QIcon PictureIcon(const QString& fileName) {
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(ReadPicture(fileName)));
  // QIcon chooses among its pixmaps by size, so the larger one serves painting at high density.
  if (qApp->devicePixelRatio() > 1) icon.addPixmap(QPixmap::fromImage(ReadPicture(DenserVariant(fileName))));
  return icon;
}

QImage WithLook(QImage picture, TImageList::Look look) {
  // Plain pictures and null images are returned unchanged.
  if (look == TImageList::Look::Plain || picture.isNull()) return picture;
  const qreal ratio = picture.devicePixelRatio();
  // The picture is unpremultiplied so the channel arithmetic works on true colours, not on values
  // already scaled by alpha.
  picture = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb pixel = line[x];
      if (look == TImageList::Look::Brighter) {
        // For example, 100 becomes 140, 0 becomes 20, and 200 would be 260 but is clamped to 255.
        const auto lift = [](int channel) { return std::min(255, channel * 6 / 5 + 20); };
        line[x] = qRgba(lift(qRed(pixel)), lift(qGreen(pixel)), lift(qBlue(pixel)), qAlpha(pixel));
      } else {
        // Grey and with less contrast, as a control that cannot be used looks.
        const int grey = 96 + qGray(pixel) / 2;
        line[x] = qRgba(grey, grey, grey, qAlpha(pixel));
      }
    }
  }
  // The picture goes back to the premultiplied format Picture renders in, and the ratio read
  // beforehand is set again.
  picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(ratio);
  return picture;
}

namespace {
class ImageListIconEngine : public QIconEngine {
 public:
  ImageListIconEngine(std::shared_ptr<const TImageList> images, std::shared_ptr<const TImageList> hotImages,
                      std::shared_ptr<const TImageList> disabledImages, int index)
      : images_(std::move(images)), hot_(std::move(hotImages)), disabled_(std::move(disabledImages)), index_(index) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    // This is the ratio of the device painted on, or 1 when the painter has none.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawImage(rect, Picture(rect.size(), mode, ratio));
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    // The size is first brought within the cell by actualSize, so no picture larger than the cell
    // is rendered.
    return QPixmap::fromImage(Picture(actualSize(size, mode, state), mode, scale));
  }
  // The cell, made smaller to fit a smaller size; never larger than the cell.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    QSize cell = images_->CellSize();
    // For example, with a 32x32 cell, a request of 16x24 gives 16x16, and a request of 48x48 keeps
    // 32x32.
    if (cell.width() > size.width() || cell.height() > size.height()) cell.scale(size, Qt::KeepAspectRatio);
    return cell;
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {images_->CellSize()}; }
  // Only the normal list decides whether the icon is null; the hot and disabled lists are not
  // consulted.
  bool isNull() override { return index_ < 0 || index_ >= images_->Count(); }
  QString key() const override { return QStringLiteral("TImageList"); }
  QIconEngine* clone() const override { return new ImageListIconEngine(images_, hot_, disabled_, index_); }

 private:
  static bool Has(const std::shared_ptr<const TImageList>& list, int index) { return list && index < list->Count(); }

  QImage Picture(QSize size, QIcon::Mode mode, qreal ratio) const {
    // Active mode uses the hot list only when it has this index. Selected mode and every other
    // mode fall through to the normal list.
    if (mode == QIcon::Active && Has(hot_, index_)) return hot_->Picture(index_, size, ratio);
    if (mode == QIcon::Disabled) {
      if (Has(disabled_, index_)) return disabled_->Picture(index_, size, ratio);
      // The greyed copy is recomputed on each call from the cached normal picture; it is not
      // cached itself.
      return WithLook(images_->Picture(index_, size, ratio), TImageList::Look::Greyed);
    }
    return images_->Picture(index_, size, ratio);
  }

  std::shared_ptr<const TImageList> images_, hot_, disabled_;
  int index_;
};
}  // namespace

QIcon ImageListIcon(std::shared_ptr<const TImageList> images, std::shared_ptr<const TImageList> hotImages,
                    std::shared_ptr<const TImageList> disabledImages, int index) {
  // QIcon takes ownership of the engine it is given.
  return QIcon(new ImageListIconEngine(std::move(images), std::move(hotImages), std::move(disabledImages), index));
}
