#include "toolkit/raw_picture.h"

#include <QFile>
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
  QFile file(fileName);
  Head head{};
  if (!file.open(QIODevice::ReadOnly) || file.read(reinterpret_cast<char*>(&head), sizeof head) != sizeof head ||
      std::memcmp(head.magic, kMagic, sizeof kMagic) != 0 || head.width == 0 || head.height == 0 ||
      head.width > kLargestSide || head.height > kLargestSide)
    return {};
  const qint64 row = qint64{head.width} * 4;
  if (file.size() != qint64{sizeof head} + row * head.height) return {};
  QImage picture(static_cast<int>(head.width), static_cast<int>(head.height), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < picture.height(); ++y)
    if (file.read(reinterpret_cast<char*>(picture.scanLine(y)), row) != row) return {};
  return picture;
}
