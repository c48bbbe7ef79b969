// What `cmake --install` leaves for a Linux desktop: the program with its encoder link and help
// page in one folder, a command on the PATH, the desktop entry and the icon; and the help page
// beside the program in the build folder.
#include <QProcess>
#include <QSettings>
#include <QSvgRenderer>
#include <QtTest>

namespace {
QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString kHelpSource = QString(ORVELLIS_SOURCE_DIR) + "/resources/help.html";
}  // namespace

class DesktopInstall : public QObject {
  Q_OBJECT
 private slots:
  void helpBesideBuiltProgram() {
    QVERIFY(QFileInfo(QString(ORVELLIS_BINARY_DIR) + "/orvellis").isExecutable());
    QCOMPARE(Contents(QString(ORVELLIS_BINARY_DIR) + "/help.html"), Contents(kHelpSource));
  }

  // Installed twice into the same place, as an update does: the second run replaces the links.
  void install() {
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    for (int run = 0; run < 2; ++run) {
      QProcess cmake;
      cmake.start("cmake", {"--install", ORVELLIS_BINARY_DIR, "--prefix", prefix.path()});
      QVERIFY(cmake.waitForFinished(120000));
      QVERIFY2(cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0, cmake.readAllStandardError());
    }
    const QDir root(prefix.path());
    const QString program = root.filePath("lib/orvellis/orvellis");
    QVERIFY(QFileInfo(program).isExecutable());
    QCOMPARE(QFileInfo(root.filePath("bin/orvellis")).canonicalFilePath(), QFileInfo(program).canonicalFilePath());
    QCOMPARE(QFileInfo(root.filePath("lib/orvellis/lame")).symLinkTarget(), QString(ORVELLIS_LAME_EXECUTABLE));
    QCOMPARE(Contents(root.filePath("lib/orvellis/help.html")), Contents(kHelpSource));

    QSettings entry(root.filePath("share/applications/orvellis.desktop"), QSettings::IniFormat);
    entry.beginGroup("Desktop Entry");
    QCOMPARE(entry.value("Type").toString(), QString("Application"));
    QCOMPARE(entry.value("Name").toString(), QString("Orvellis"));
    QCOMPARE(entry.value("Exec").toString(), QString("orvellis"));
    QCOMPARE(entry.value("Icon").toString(), QString("orvellis"));
    QSvgRenderer icon(root.filePath("share/icons/hicolor/scalable/apps/orvellis.svg"));
    QVERIFY(icon.isValid());
  }
};

QTEST_MAIN(DesktopInstall)
#include "tst_chrome_desktop_install.moc"
