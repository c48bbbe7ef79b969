// ctest-labels: threads
// Takes in folders that are hard on a path: one whose name is not UTF-8, one whose path is as
// close to the system's limit as a take's name allows. Record, Convert (the real encoder) and
// Save as work there as anywhere, each path byte for byte.
#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <filesystem>
#include <fstream>

#include "forms/track_list_row.h"
#include "support/main_window_on_card.h"
#include "support/modal_driver.h"

namespace {
// A folder under base whose path, with a take's name, fills the longest path the system takes.
std::string NearThePathLimit(const std::string& base) {
  const size_t length = PATH_MAX - 1 - std::string("Untitled0.wav").size();
  std::string folder = base + "/";
  while (folder.size() < length) {
    const size_t left = length - folder.size();
    folder += std::string(left > 101 ? 100 : left - 1, 'd') + "/";
  }
  return folder;
}

// Removed by its bytes at the end: Qt cannot list every name.
struct ScratchFolder {
  std::string path;
  ~ScratchFolder() { std::filesystem::remove_all(path); }
};

// Read by its bytes: Qt's file names are texts, which not every name is.
QByteArray Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(file), {}));
}
}  // namespace

class OddFolders : public QObject {
  Q_OBJECT
 private slots:
  void takesWorkThere_data() {
    QTest::addColumn<bool>("nearTheLimit");  // else a name that is not UTF-8
    QTest::newRow("a folder name that is not UTF-8") << false;
    QTest::newRow("a folder near the path limit") << true;
  }
  void takesWorkThere() {
    QFETCH(bool, nearTheLimit);
    QTemporaryDir scratch;
    const ScratchFolder removed{QFile::encodeName(scratch.path()).toStdString()};
    const std::string& base = removed.path;
    const std::string folder = nearTheLimit ? NearThePathLimit(base) : base + "/caf\xe9/";
    std::filesystem::create_directories(folder);
    ModalDriver driver;
    MainWindowOnCard window;
    TFormMain& form = *window.form;
    FormMain = &form;
    form.SetDefaultDir(folder);

    form.TbnRecord->click();
    for (int ms = 0; ms < 1000; ms += 10) {
      window.card.Advance(10);
      QCoreApplication::sendPostedEvents();
    }
    form.TbnStop->click();
    QCoreApplication::sendPostedEvents();
    const std::string take = folder + "Untitled0.wav";
    QCOMPARE(form.LvwSoundFile->topLevelItemCount(), 1);
    QCOMPARE(RowPath(*form.LvwSoundFile->topLevelItem(0)), take);
    QCOMPARE(Contents(take).size(), 44 + 176400);

    form.LvwSoundFile->topLevelItem(0)->setSelected(true);
    form.TbnConvertClick(nullptr);
    QCOMPARE(form.LvwSoundFile->topLevelItemCount(), 2);
    QCOMPARE(RowPath(*form.LvwSoundFile->topLevelItem(1)), folder + "Untitled0.mp3");
    QVERIFY(Contents(folder + "Untitled0.mp3").size() > 10000);  // a second at 128 kbit/s

    // Beside the take, or where a file dialog can go when the take's folder has no name it shows.
    const std::string copy = (nearTheLimit ? folder : base + "/") + "keep.wav";
    driver.OnNextDialog(ModalDriver::ChooseFile(QFile::decodeName(copy.c_str())));
    form.TbnSaveClick(nullptr);
    QCOMPARE(RowPath(*form.LvwSoundFile->topLevelItem(0)), copy);
    QCOMPARE(Contents(copy), Contents(take));

    QVERIFY2(driver.messages.empty(), qPrintable(driver.messages.empty() ? "" : driver.messages[0].text));
    // Nothing else was left beside them: no file the encoder or the copy wrote in first.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    QCOMPARE(names, nearTheLimit ? (std::vector<std::string>{"Untitled0.mp3", "Untitled0.wav", "keep.wav"})
                                 : (std::vector<std::string>{"Untitled0.mp3", "Untitled0.wav"}));
    FormMain = nullptr;
  }
};

QTEST_MAIN(OddFolders)
#include "tst_odd_folders.moc"
