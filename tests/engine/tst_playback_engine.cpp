// Playback on the virtual sound card: the commands the engine sends, the end notice, pause and
// resume, position and length, and every failure message.
#include <QTemporaryDir>
#include <QtTest>

#include "support/engine_window.h"
#include "virtual_card/virtual_sound_card.h"

namespace {
struct Playback {
  Playback() : path(dir.filePath("Untitled0.wav")) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    card.mci.fileLengths[path.toStdString()] = 2500;
    window.player = &player;
  }
  bool Start() { return player.StartPlay(path.toStdString()); }
  void Run(int ms) {
    card.Advance(ms);
    QCoreApplication::sendPostedEvents();
  }
  const QStringList& Shown() const { return window.reported; }

  QTemporaryDir dir;
  const QString path;
  VirtualSoundCard card;
  EngineWindow window;
  TMyMediaPlayer player{window.Handle(), window};
};

std::vector<UINT> Commands(const VirtualMci& mci) {
  std::vector<UINT> commands;
  for (const VirtualMci::Sent& sent : mci.sent) commands.push_back(sent.command);
  return commands;
}
}  // namespace

class PlaybackEngine : public QObject {
  Q_OBJECT
 private slots:
  void playsToTheEnd() {
    Playback play;
    QVERIFY(play.Start());
    QCOMPARE(play.card.mci.sent.size(), size_t(2));
    const VirtualMci::Sent open = play.card.mci.sent[0], start = play.card.mci.sent[1];
    QCOMPARE(open.command, MCI_OPEN);
    QCOMPARE(open.device, 0u);
    QCOMPARE(open.flags, DWORD_PTR(MCI_OPEN_ELEMENT | MCI_WAIT));
    QCOMPARE(start.command, MCI_PLAY);
    QCOMPARE(start.device, play.player.MciDevice());
    QCOMPARE(start.flags, DWORD_PTR(MCI_NOTIFY));
    QCOMPARE(start.callback, DWORD_PTR(play.window.Handle()));
    QCOMPARE(play.player.GetPlayLength(), 2500);
    play.Run(1000);
    QCOMPARE(play.player.GetPlayPosition(), 1000);
    QVERIFY(play.window.notices.empty());
    play.Run(1500);
    QCOMPARE(play.window.notices, std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
    QVERIFY(play.player.StopPlay());
    QCOMPARE(play.card.mci.OpenDeviceCount(), size_t(0));
    QVERIFY(play.Shown().empty());
  }

  // Pause holds the position; the resumed play goes on from there and its end is still told.
  // A stop closes the device, and the next play starts from the beginning.
  void pauseResumeAndStop() {
    Playback play;
    QVERIFY(play.Start());
    play.Run(700);
    QVERIFY(play.player.PausePlay());
    play.Run(5000);
    QCOMPARE(play.player.GetPlayPosition(), 700);
    QVERIFY(play.window.notices.empty());
    QVERIFY(play.player.ResumePlay());
    play.Run(1800);
    QCOMPARE(play.window.notices, std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
    QVERIFY(play.player.StopPlay());
    QVERIFY(play.Start());
    QCOMPARE(play.player.GetPlayPosition(), 0);
    QVERIFY(play.player.StopPlay());
    QVERIFY(play.Shown().empty());
  }

  // A file gone since the window looked: false, no message, no command.
  void missingFile() {
    Playback play;
    QFile::remove(play.path);
    QVERIFY(!play.Start());
    QVERIFY(play.card.mci.sent.empty());
    QVERIFY(play.Shown().empty());
  }

  void failures_data() {
    QTest::addColumn<uint>("command");
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("open, no device for the file")
        << MCI_OPEN << MCIERR_INVALID_FILE << "No media device can play this file: it is not a sound file of a known kind.";
    QTest::newRow("play") << MCI_PLAY << MCIERR_HARDWARE
                          << "The sound output device cannot play now; it may be missing or in use.";
    QTest::newRow("pause") << MCI_PAUSE << MCIERR_INTERNAL << "The media device failed.";
    QTest::newRow("resume") << MCI_RESUME << MCIERR_UNSUPPORTED_FUNCTION << "The media device cannot do this.";
    QTest::newRow("close") << MCI_CLOSE << MCIERR_INVALID_DEVICE_ID << "The media device is not open.";
    QTest::newRow("status") << MCI_STATUS << MCIERR_HARDWARE
                            << "The sound output device cannot play now; it may be missing or in use.";
    QTest::newRow("code without text") << MCI_PAUSE << 9999u << "The media device failed with error 9999.";
  }
  // Each failing command shows its own text captioned "Error" and makes its operation fail.
  void failures() {
    QFETCH(uint, command);
    QFETCH(uint, code);
    QFETCH(QString, text);
    Playback play;
    // The device of an earlier playback, which a failed open must not overwrite.
    QVERIFY(play.Start());
    QVERIFY(play.player.StopPlay());
    const MCIDEVICEID earlier = play.player.MciDevice();
    play.card.mci.Fail(command, code);
    QStringList expected{"Error|" + text};
    switch (command) {
      case MCI_OPEN:
        QVERIFY(!play.Start());
        QCOMPARE(play.player.MciDevice(), earlier);
        break;
      case MCI_PLAY: QVERIFY(!play.Start()); break;
      default:
        QVERIFY(play.Start());
        if (command == MCI_PAUSE) QVERIFY(!play.player.PausePlay());
        if (command == MCI_RESUME) QVERIFY(!play.player.ResumePlay());
        if (command == MCI_CLOSE) QVERIFY(!play.player.StopPlay());
        if (command == MCI_STATUS) {
          QCOMPARE(play.player.GetPlayPosition(), 0);
          QCOMPARE(play.player.GetPlayLength(), 0);
          expected << expected.first();
        }
    }
    QCOMPARE(play.Shown(), expected);
  }

  // A failed play shows the play's own text and leaves no device open.
  void failedPlayClosesTheDevice() {
    Playback play;
    play.card.mci.Fail(MCI_PLAY, MCIERR_HARDWARE);
    QVERIFY(!play.Start());
    QCOMPARE(Commands(play.card.mci), (std::vector<UINT>{MCI_OPEN, MCI_PLAY, MCI_CLOSE}));
    QCOMPARE(play.card.mci.sent[2].flags, DWORD_PTR(MCI_WAIT));
    QCOMPARE(play.card.mci.OpenDeviceCount(), size_t(0));
    QCOMPARE(play.Shown(), QStringList{"Error|The sound output device cannot play now; it may be missing or in use."});
  }

  // What the closing window relies on: a running playback is closed without a message.
  void shutdownClosesThePlayback() {
    Playback play;
    QVERIFY(play.Start());
    play.player.Shutdown();
    QCOMPARE(play.card.mci.OpenDeviceCount(), size_t(0));
    QVERIFY(play.Shown().empty());
  }
};

QTEST_MAIN(PlaybackEngine)
#include "tst_playback_engine.moc"
