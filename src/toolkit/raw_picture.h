#pragma once
#include <QImage>
#include <QString>

// A picture kept as its pixels: a 12-byte head ("ORP1", then width and height as 32-bit numbers in
// the machine's byte order: the build that writes it and the program that reads it run on one
// kind of machine) and the premultiplied ARGB32 rows, unpadded. Reading it decodes nothing, where
// a PNG costs zlib, libpng and Qt's index of image plugins at start-up.
inline const QString kRawPictureSuffix = QStringLiteral(".argb");

bool WriteRawPicture(const QImage& picture, const QString& fileName);
// The picture in fileName, a file or one of the program's resources (used where it lies, not
// copied); a null image when it is not one.
QImage ReadRawPicture(const QString& fileName);
