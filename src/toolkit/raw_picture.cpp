#include "toolkit/raw_picture.h"

#include <QFile>
#include <QResource>
#include <cstdint>
#include <cstring>

namespace {
constexpr char kMagic[4] = {'O', 'R', 'P', '1'};
constexpr int kLargestSide = 1 << 14;

struct Head {
  char magic[4];
  uint32_t width, height;
};
static_assert(sizeof(Head) == 12);

// Whether the head is one of ours and a file of `size` bytes holds it and its rows whole.
bool Whole(const Head& head, qint64 size) {
  return std::memcmp(head.magic, kMagic, sizeof kMagic) == 0 && head.width > 0 && head.height > 0 &&
         head.width <= kLargestSide && head.height <= kLargestSide &&
         size == qint64{sizeof head} + qint64{head.width} * 4 * head.height;
}

// A new picture of the head's size with the rows that follow it copied in; a null image when
// they cannot be read.
template <typename ReadRows>
QImage CopiedPicture(const Head& head, ReadRows readRows) {
  QImage picture(static_cast<int>(head.width), static_cast<int>(head.height), QImage::Format_ARGB32_Premultiplied);
  const qint64 bytes = qint64{head.width} * 4 * head.height;  // rows of ARGB32 are never padded
  return !picture.isNull() && readRows(picture.bits(), bytes) ? picture : QImage();
}

// A picture the program holds (an uncompressed resource, which lives as long as the program) is
// used where it lies: nothing is read, and a copy is made only if the picture is changed.
QImage HeldPicture(const QResource& resource) {
  Head head{};
  if (resource.size() < qint64{sizeof head}) return {};
  std::memcpy(&head, resource.data(), sizeof head);
  if (!Whole(head, resource.size())) return {};
  const uchar* pixels = resource.data() + sizeof head;
  // The image's rows must lie on a word's boundary, which nothing promises of a resource.
  if (reinterpret_cast<std::uintptr_t>(pixels) % alignof(uint32_t) == 0)
    return QImage(pixels, static_cast<int>(head.width), static_cast<int>(head.height), qsizetype{head.width} * 4,
                  QImage::Format_ARGB32_Premultiplied);
  return CopiedPicture(head, [pixels](uchar* rows, qint64 bytes) {
    std::memcpy(rows, pixels, static_cast<size_t>(bytes));
    return true;
  });
}
}  // namespace

bool WriteRawPicture(const QImage& picture, const QString& fileName) {
  const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  Head head{};
  std::memcpy(head.magic, kMagic, sizeof kMagic);
  head.width = static_cast<uint32_t>(pixels.width());
  head.height = static_cast<uint32_t>(pixels.height());
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  bool written = file.write(reinterpret_cast<const char*>(&head), sizeof head) == sizeof head;
  const qint64 row = qint64{pixels.width()} * 4;
  for (int y = 0; written && y < pixels.height(); ++y)
    written = file.write(reinterpret_cast<const char*>(pixels.constScanLine(y)), row) == row;
  return written && file.flush();
}

QImage ReadRawPicture(const QString& fileName) {
  if (fileName.startsWith(':')) {
    const QResource resource(fileName);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
      return HeldPicture(resource);
  }
  QFile file(fileName);
  Head head{};
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
      file.read(reinterpret_cast<char*>(&head), sizeof head) != sizeof head || !Whole(head, file.size()))
    return {};
  return CopiedPicture(head, [&file](uchar* rows, qint64 bytes) {
    return file.read(reinterpret_cast<char*>(rows), bytes) == bytes;
  });
}
