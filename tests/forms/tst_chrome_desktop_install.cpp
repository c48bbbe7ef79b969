// What `cmake --install` and the Debian package leave for a Linux desktop: the program with its
// help page and encoder link in one folder, a command on the PATH, the desktop entry with its icon
// and AppStream data, a manual page, the changelog and copyright; the entry and the AppStream data
// pass their validators and lintian finds nothing in the package, not even a pedantic remark (a
// Release build's package is hardened too). And the help page beside the built program.
#include <QProcess>
#include <QSettings>
#include <QSvgRenderer>
#include <QtTest>
#include <filesystem>

#include "forms/product_links.h"
#include "support/file_contents.h"

namespace {
const QString kHelpSource = QString(ORVELLIS_SOURCE_DIR) + "/resources/help.html";

// A value the build's configuration settled on (the project's version, the encoder it found).
QString CacheValue(const QString& name) {
  for (const QByteArray& line : FileContents(QString(ORVELLIS_BINARY_DIR) + "/CMakeCache.txt").split('\n'))
    if (line.startsWith(name.toUtf8() + ':')) return QString::fromUtf8(line.mid(line.indexOf('=') + 1));
  return {};
}

struct Ran {
  int exitCode = -1;
  QString output;  // standard output and error together
};

Ran Run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = {}) {
  QProcess process;
  if (!environment.isEmpty()) process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit) return {-1, program + " did not end"};
  return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

#define VERIFY_RAN(ran) QVERIFY2((ran).exitCode == 0, qPrintable((ran).output))

// The installed tree under prefix, whose files will be found under installedPrefix once in place
// (the same for `cmake --install`; /usr for the package, unpacked elsewhere).
void CheckLayout(const QString& prefix, const QString& installedPrefix) {
  const QDir root(prefix);
  const QString program = root.filePath("lib/orvellis/orvellis");
  QVERIFY(QFileInfo(program).isExecutable());
  QCOMPARE(QFileInfo(root.filePath("bin/orvellis")).canonicalFilePath(), QFileInfo(program).canonicalFilePath());
  QCOMPARE(FileContents(root.filePath("lib/orvellis/help.html")), FileContents(kHelpSource));
  // The encoder link is relative, leading to the encoder the build found, from where it is installed.
  const std::filesystem::path encoderLink = std::filesystem::read_symlink(root.filePath("lib/orvellis/lame").toStdString());
  QVERIFY2(encoderLink.is_relative(), encoderLink.c_str());
  QCOMPARE(QDir::cleanPath(installedPrefix + "/lib/orvellis/" + QString::fromStdString(encoderLink.string())),
           CacheValue("LAME_EXECUTABLE"));

  const QString entryPath = root.filePath("share/applications/orvellis.desktop");
  QSettings entry(entryPath, QSettings::IniFormat);
  entry.beginGroup("Desktop Entry");
  QCOMPARE(entry.value("Type").toString(), QString("Application"));
  QCOMPARE(entry.value("Name").toString(), QString("Orvellis"));
  QCOMPARE(entry.value("Exec").toString(), QString("orvellis"));
  QCOMPARE(entry.value("Icon").toString(), QString("orvellis"));
  const Ran entryCheck = Run("desktop-file-validate", {entryPath});
  VERIFY_RAN(entryCheck);
  QCOMPARE(entryCheck.output, QString());  // not even a hint
  QSvgRenderer icon(root.filePath("share/icons/hicolor/scalable/apps/orvellis.svg"));
  QVERIFY(icon.isValid());

  const QString metainfo = root.filePath("share/metainfo/org.example.orvellis.metainfo.xml");
  QVERIFY(FileContents(metainfo).contains("<launchable type=\"desktop-id\">orvellis.desktop</launchable>"));
  const Ran metainfoCheck = Run("appstreamcli", {"validate", "--no-net", "--pedantic", metainfo});
  VERIFY_RAN(metainfoCheck);
  QVERIFY2(metainfoCheck.output.contains("Validation was successful"), qPrintable(metainfoCheck.output));

  for (const char* compressed : {"share/man/man1/orvellis.1.gz", "share/doc/orvellis/changelog.gz"})
    VERIFY_RAN(Run("gzip", {"--test", root.filePath(compressed)}));
  const QByteArray copyright = FileContents(root.filePath("share/doc/orvellis/copyright"));
  QVERIFY(copyright.contains("Copyright: 2026 The Orvellis authors\nLicense: GPL-3+\n"));
  QVERIFY(copyright.contains(QByteArray("Upstream-Contact: The Orvellis authors <") + kSupportMailAddress + ">\n"));
  QVERIFY(FileContents(metainfo).contains("<project_license>GPL-3.0-or-later</project_license>"));
}
}  // namespace

class DesktopInstall : public QObject {
  Q_OBJECT
 private slots:
  void helpBesideBuiltProgram() {
    QVERIFY(QFileInfo(QString(ORVELLIS_BINARY_DIR) + "/orvellis").isExecutable());
    QCOMPARE(FileContents(QString(ORVELLIS_BINARY_DIR) + "/help.html"), FileContents(kHelpSource));
  }

  // Installed twice into the same place, as an update does: the second run replaces the links.
  void install() {
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    for (int run = 0; run < 2; ++run) VERIFY_RAN(Run("cmake", {"--install", ORVELLIS_BINARY_DIR, "--prefix", prefix.path()}));
    CheckLayout(prefix.path(), prefix.path());
  }

  // The package as `cpack -G DEB` makes it, unpacked into a folder: everything under /usr, the
  // dependencies those of the program's libraries and the encoder, xdg-utils recommended for the
  // help page, and lintian finds nothing.
  void debianPackage() {
    QTemporaryDir work;
    QVERIFY(work.isValid());
    VERIFY_RAN(Run("cpack", {"-G", "DEB", "--config", QString(ORVELLIS_BINARY_DIR) + "/CPackConfig.cmake", "-B",
                             work.filePath("out")}));
    const QString package = work.filePath("out/orvellis_" + CacheValue("CMAKE_PROJECT_VERSION") + "_amd64.deb");
    QVERIFY2(QFileInfo::exists(package), qPrintable(QDir(work.filePath("out")).entryList().join(' ')));

    const Ran fields = Run("dpkg-deb", {"--field", package, "Package", "Architecture", "Recommends", "Depends"});
    VERIFY_RAN(fields);
    QVERIFY2(fields.output.contains("Package: orvellis\n") && fields.output.contains("Architecture: amd64\n") &&
                 fields.output.contains("Recommends: xdg-utils\n"),
             qPrintable(fields.output));
    const QString depends = fields.output.mid(fields.output.indexOf("Depends: ") + 9).trimmed();
    for (const QString needed : {"lame", "libasound2", "libasound2-plugins", "libpulse0", "libsndfile1", "libqt6widgets6",
                                 "libc6"})
      QVERIFY2(depends.split(", ").filter(QRegularExpression("^" + needed + "( |$)")).size() == 1,
               qPrintable(needed + " in " + depends));

    const QString root = work.filePath("root");
    VERIFY_RAN(Run("dpkg-deb", {"-x", package, root}));
    QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"usr"});
    CheckLayout(root + "/usr", "/usr");

    // Only a Release build is hardened (CMakeLists.txt): the Debug build's package lacks that alone.
    QStringList lintianArguments{"-I", "--pedantic", "--fail-on", "error,warning,info,pedantic"};
    if (CacheValue("CMAKE_BUILD_TYPE") != "Release")
      lintianArguments << "--suppress-tags" << "hardening-no-bindnow,hardening-no-fortify-functions";
    // Its temporary files in the test's folder: lintian leaves some behind.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", work.path());
    const Ran lintian = Run("lintian", lintianArguments << package, environment);
    VERIFY_RAN(lintian);
    QVERIFY2(!lintian.output.contains(QRegularExpression("^[EWIPX]: ", QRegularExpression::MultilineOption)),
             qPrintable(lintian.output));
  }
};

QTEST_MAIN(DesktopInstall)
#include "tst_chrome_desktop_install.moc"
