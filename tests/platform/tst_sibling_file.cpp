// The file another is written in before it takes that one's place: beside it, new, and never
// named longer than it, so that it fits wherever the final name fits.
#include <unistd.h>

#include <QtTest>

#include "platform/sibling_file.h"

class SiblingFile : public QObject {
  Q_OBJECT
 private slots:
  void beside_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("a take's name") << "Untitled0.mp3";
    QTest::newRow("eight characters") << "keep.wav";
    QTest::newRow("a short name") << "a.mp3";
    QTest::newRow("one character") << "x";
    QTest::newRow("letters beyond ASCII where the name is cut") << "Größe.mp3";
  }
  void beside() {
    QFETCH(QString, name);
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(name));
    QFile existing(folder.filePath(name));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("the file it will replace");
    existing.close();
    for (int i = 0; i < 20; ++i) {  // each one new, none the file that is there
      std::string sibling;
      const int fd = CreateSiblingFile(path.toStdString(), 0600, sibling);
      QVERIFY(fd >= 0);
      close(fd);
      const QFileInfo made(QFile::decodeName(sibling.c_str()));
      QCOMPARE(made.path(), folder.path());
      QVERIFY2(made.fileName().toUtf8().size() <= name.toUtf8().size(), qPrintable(made.fileName()));
      QCOMPARE(QFile::encodeName(made.filePath()).toStdString(), sibling);  // whole characters only
      QCOMPARE(made.size(), 0);
    }
    QCOMPARE(existing.size(), qint64(24));
  }
};

QTEST_GUILESS_MAIN(SiblingFile)
#include "tst_sibling_file.moc"
