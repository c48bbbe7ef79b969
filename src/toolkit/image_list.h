#pragma once
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QRectF;

// A list of pictures of one cell size, in the class library's manner, but drawn on demand at the
// resolution asked for (once for each) so that they stay sharp on a high-density screen. A list can
// show its pictures brighter (the hot images under the mouse) or greyed (the disabled images).
class TImageList {
 public:
  using Drawing = std::function<void(QPainter&, const QRectF&)>;
  enum class Look { Plain, Brighter, Greyed };

  explicit TImageList(QSize cellSize, Look look = Look::Plain);

  void Add(Drawing drawing);
  // A picture from an image file (a resource path works) that fills the cell.
  void AddFile(const QString& fileName);

  int Count() const { return static_cast<int>(drawings_.size()); }
  QSize CellSize() const { return cellSize_; }
  Look GetLook() const { return look_; }

  // The picture at index, size logical pixels large at this device pixel ratio, in the list's
  // look; a null image for an index outside the list.
  QImage Picture(int index, QSize size, qreal devicePixelRatio) const;
  QImage Picture(int index, qreal devicePixelRatio = 1.0) const { return Picture(index, cellSize_, devicePixelRatio); }

 private:
  QSize cellSize_;
  Look look_;
  std::vector<Drawing> drawings_;
  mutable std::map<std::pair<int, std::pair<int, int>>, QImage> rendered_;  // by index and pixel size
};

// Draws a picture file into the rectangle asked for, from the file itself or from its variant for
// twice the density (name@2x.png beside it), whichever is the least enlarged; each file is read
// once, when first needed.
TImageList::Drawing ImageDrawing(const QString& fileName);

// The picture in fileName, a raw picture (toolkit/raw_picture.h) by its suffix, else a PNG; a null
// image when it cannot be read. Never guessed: guessing, Qt loads every image plugin it has and
// asks each.
QImage ReadPicture(const QString& fileName);

// The file of a picture's variant for twice the density, always a PNG: name@2x.png beside
// name.png or name.argb.
QString DenserVariant(const QString& fileName);

// An icon of a picture file, with its denser variant when the screen has more than one device
// pixel per pixel.
QIcon PictureIcon(const QString& fileName);

// The picture in another look (what a hot or disabled list shows).
QImage WithLook(QImage picture, TImageList::Look look);

// An icon that shows images[index] normally, hotImages[index] under the mouse and
// disabledImages[index] when disabled. Without a hot picture the normal one shows; without a
// disabled one the normal one shows greyed.
QIcon ImageListIcon(std::shared_ptr<const TImageList> images, std::shared_ptr<const TImageList> hotImages,
                    std::shared_ptr<const TImageList> disabledImages, int index);
