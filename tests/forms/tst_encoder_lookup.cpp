// test-encoder: stand-in
// The encoder is the link beside the program, as the build and the installation make it, and
// otherwise "lame" on PATH like any other program; a conversion runs the one found.
#include <QtTest>
#include <filesystem>

#include "forms/encode_to_mp3.h"
#include "support/modal_driver.h"

namespace {
QString Beside() { return QCoreApplication::applicationDirPath() + "/lame"; }

// The link beside this test program as a case wants it: kept, missing or leading nowhere; put
// back as it was afterwards.
class LinkBesideProgram {
 public:
  explicit LinkBesideProgram(const QString& state) : target_(QFile::symLinkTarget(Beside())) {
    if (state == "kept") return;
    std::filesystem::rename(Beside().toStdString(), saved_.toStdString());
    if (state == "leads nowhere") QFile::link("/nonexistent/lame", Beside());
  }
  ~LinkBesideProgram() {
    if (!QFileInfo::exists(saved_)) return;
    std::filesystem::remove(Beside().toStdString());
    std::filesystem::rename(saved_.toStdString(), Beside().toStdString());
  }
  QString StandIn() const { return target_; }
  LinkBesideProgram(const LinkBesideProgram&) = delete;
  LinkBesideProgram& operator=(const LinkBesideProgram&) = delete;

 private:
  QString target_;
  QString saved_ = Beside() + ".saved";
};

void WriteFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(content);
}
}  // namespace

class EncoderLookup : public QObject {
  Q_OBJECT
  QByteArray path_;

 private slots:
  void init() { path_ = qgetenv("PATH"); }
  void cleanup() { qputenv("PATH", path_); }

  void found_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("onPath");
    QTest::addColumn<QString>("found");  // "beside", "on PATH"
    QTest::newRow("link beside, one on PATH too") << "kept" << true << "beside";
    QTest::newRow("no link, one on PATH") << "missing" << true << "on PATH";
    QTest::newRow("link leads nowhere, one on PATH") << "leads nowhere" << true << "on PATH";
    QTest::newRow("no link, none on PATH") << "missing" << false << "beside";
  }
  void found() {
    QFETCH(QString, link);
    QFETCH(bool, onPath);
    QFETCH(QString, found);
    LinkBesideProgram beside(link);
    QVERIFY(QFileInfo(beside.StandIn()).isExecutable());
    // PATH as a user's: folders without the encoder before the one that has it.
    QTemporaryDir folders;
    QVERIFY(QDir(folders.path()).mkpath("empty") && QDir(folders.path()).mkpath("bin"));
    const QString onPathEncoder = folders.filePath("bin/lame");
    if (onPath) QVERIFY(QFile::link(beside.StandIn(), onPathEncoder));
    qputenv("PATH", QFile::encodeName(folders.filePath("empty") + ":" + folders.filePath("bin")));

    const QString expected = found == "beside" ? Beside() : onPathEncoder;
    QCOMPARE(QString::fromStdString(EncoderPath()), expected);

    const QString source = folders.filePath("take.wav");
    const QString destination = folders.filePath("take.mp3");
    WriteFile(source, "exit 0\n");
    ModalDriver driver;
    const bool converted = EncodeToMp3(source.toStdString(), destination.toStdString(), " -b 128 ");
    if (QFileInfo(expected).isExecutable()) {
      QVERIFY(converted);
      QVERIFY(driver.messages.empty());
      QFile written(destination);
      QVERIFY(written.open(QIODevice::ReadOnly));
      QVERIFY(written.readLine().startsWith("pid "));
    } else {
      QVERIFY(!converted);
      QCOMPARE(driver.messages.size(), size_t(1));
      QCOMPARE(driver.messages[0].text, "Can't start the MP3 encoder " + Beside() + ".");
    }
  }
};

QTEST_MAIN(EncoderLookup)
#include "tst_encoder_lookup.moc"
