#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

// Everything the file at path holds; empty when it cannot be read.
inline QByteArray FileContents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray FileContents(const std::string& path) { return FileContents(QString::fromStdString(path)); }
