// Where recordings go at start-up: beside a program its user may write to, else in the user's
// Music folder (made when missing), else in the home folder; the main window starts with that
// folder and Settings shows it. Root may write anywhere, so a test run by root takes the ids of
// the user "nobody" for each check, as a desktop user runs an installed program.
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>

#include <optional>
#include <vector>

#include "forms/recording_folder.h"
#include "virtual_card/virtual_sound_card.h"
#include "support/modal_driver.h"
#include "support/ordinary_user.h"
#include "support/settings_forms.h"

namespace {
// Folders that the ordinary user owns, under a scratch folder of the test's.
class UserFolders {
 public:
  QString Make(const QString& relative, bool writable) {
    const QString path = scratch_.filePath(relative);
    if (!QDir().mkpath(path)) qFatal("cannot make %s", qPrintable(path));
    const UserIds ids = OrdinaryUserIds();
    for (QString folder = path; folder.startsWith(scratch_.path()); folder = QFileInfo(folder).path())
      if (chown(QFile::encodeName(folder).constData(), ids.uid, ids.gid) != 0) qFatal("cannot chown %s", qPrintable(folder));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::ExeOther | (writable ? QFile::WriteOwner : QFile::Permissions()));
    return path;
  }
  QString Path(const QString& relative) const { return scratch_.filePath(relative); }

 private:
  QTemporaryDir scratch_;
};

void WriteFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(content);
}
}  // namespace

class RecordingFolder : public QObject {
  Q_OBJECT
  QByteArray home_, configHome_;

 private slots:
  void init() {
    home_ = qgetenv("HOME");
    configHome_ = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_HOME");
  }
  void cleanup() {
    qputenv("HOME", home_);
    if (!configHome_.isNull()) qputenv("XDG_CONFIG_HOME", configHome_);
  }

  void chosenFolder_data() {
    QTest::addColumn<bool>("programWritable");
    QTest::addColumn<bool>("homeWritable");
    QTest::addColumn<bool>("musicThere");
    QTest::addColumn<QByteArray>("desktopMusicDir");  // the desktop's setting, none when empty
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("homeAfter");
    QTest::newRow("program folder writable") << true << true << false << QByteArray() << "program/" << QStringList{};
    QTest::newRow("Music there") << false << true << true << QByteArray() << "home/Music/" << QStringList{"Music"};
    QTest::newRow("Music missing") << false << true << false << QByteArray() << "home/Music/" << QStringList{"Music"};
    QTest::newRow("desktop's music folder") << false << true << false << QByteArray("$HOME/Sound Files") << "home/Sound Files/"
                                            << QStringList{"Sound Files"};
    QTest::newRow("no Music, home read-only") << false << false << false << QByteArray() << "home/" << QStringList{};
  }
  void chosenFolder() {
    QFETCH(bool, programWritable);
    QFETCH(bool, homeWritable);
    QFETCH(bool, musicThere);
    QFETCH(QByteArray, desktopMusicDir);
    QFETCH(QString, chosen);
    QFETCH(QStringList, homeAfter);
    UserFolders folders;
    const QString program = folders.Make("program", programWritable);
    if (musicThere) folders.Make("home/Music", true);
    if (!desktopMusicDir.isEmpty()) {
      folders.Make("home/.config", true);
      WriteFile(folders.Path("home/.config/user-dirs.dirs"), "XDG_MUSIC_DIR=\"" + desktopMusicDir + "\"\n");
    }
    const QString home = folders.Make("home", homeWritable);
    qputenv("HOME", QFile::encodeName(home));

    std::string folder;
    {
      AsOrdinaryUser user;
      folder = DefaultRecordingFolder(program.toStdString() + "/");
    }
    QCOMPARE(QString::fromStdString(folder), folders.Path(chosen));
    QVERIFY(QFileInfo(folders.Path(chosen)).isDir());
    QCOMPARE(QDir(home).entryList(QDir::Dirs | QDir::NoDotAndDotDot), homeAfter);
  }

  // A program folder whose name is not UTF-8 is the program's own all the same: its bytes reach
  // the system whole.
  void programFolderWhoseNameIsNotUtf8() {
    UserFolders folders;
    const QByteArray program = QFile::encodeName(folders.Make("parent", true)) + "/caf\xe9";
    QVERIFY(mkdir(program.constData(), 0755) == 0);
    // Removed here: the scratch folder's own removal goes by names as text, and passes this one over.
    const auto removeProgram = qScopeGuard([&] { rmdir(program.constData()); });
    const UserIds ids = OrdinaryUserIds();
    QVERIFY(chown(program.constData(), ids.uid, ids.gid) == 0);
    std::string folder;
    {
      AsOrdinaryUser user;
      folder = DefaultRecordingFolder(program.toStdString() + "/");
    }
    QCOMPARE(QByteArray::fromStdString(folder), program + "/");
  }

  // This test program's folder in the build tree belongs to root: run by root as "nobody", it is
  // like an installed program's. Its status line tells once where the takes go.
  void startsWithMusicFolderAndSettingsShowIt() {
    {
      AsOrdinaryUser user;
      if (QFileInfo(QCoreApplication::applicationDirPath()).isWritable())
        QSKIP("the test's own folder is writable by its user: run by root to see an installed program's start");
    }
    UserFolders folders;
    const QString home = folders.Make("home", true);
    qputenv("HOME", QFile::encodeName(home));
    VirtualSoundCard card;
    card.AddDevice("Card", 0xFFFFF);
    ModalDriver driver;
    std::optional<SettingsForms> forms;
    {
      AsOrdinaryUser user;
      forms.emplace();
    }
    const std::string music = folders.Path("home/Music/").toStdString();
    QCOMPARE(FormMain->DefaultDir(), music);
    QCOMPARE(FormMain->LblStatus->text(), QString("Takes go to Music"));
    QVERIFY(FormMain->LblStatus->toolTip().endsWith(" so new recordings go to " + QString::fromStdString(music) + "."));
    QCOMPARE(FormMain->LblStatus->accessibleDescription(), FormMain->LblStatus->toolTip());
    FormMain->TimerNotice->start(1);
    QTRY_COMPARE(FormMain->LblStatus->text(), QString("Ready"));
    // Once the notice has gone, the status line names the input again.
    QCOMPARE(FormMain->LblStatus->toolTip(), QString("Records from Card in 44.100 kHz, 16 bit, stereo"));

    QString shown;
    driver.OnNextDialog([&](QWidget* dialog) {
      shown = FormSetting->LblDefaultDir->text();
      ModalDriver::PressEscape()(dialog);
    });
    FormMain->TbnSetting->click();
    QCOMPARE(shown, QString::fromStdString(music));
    QCOMPARE(FormMain->DefaultDir(), music);
  }
};

QTEST_MAIN(RecordingFolder)
#include "tst_recording_folder.moc"
