// ctest-labels: threads
// The program starts while no sound server answers (a login that starts it first), on a machine
// without a sound card: a server that accepts the connection but never answers holds up the start
// only briefly, after which the window says once that there is no sound card. Then that one goes
// and a real server starts: its devices are listed without a restart, the window takes device 0
// as start-up would have, and a take on it records the server's sound (ALSA reads its
// configuration afresh, so that its default device now goes through the server).
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/wav_header.h"
#include "forms/form_main.h"
#include "platform/mixer.h"
#include "platform/wavein.h"
#include "sound/sound_card.h"
#include "support/file_contents.h"
#include "support/modal_driver.h"
#include "support/pactl.h"
#include "support/private_sound_server.h"
#include "support/sound_check.h"

namespace {
// A socket where a server should be, whose connections the kernel takes and nobody ever answers:
// a server that hangs.
class SilentServer {
 public:
  bool Listen(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toUtf8();
    if (name.size() >= qsizetype(sizeof address.sun_path)) return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    return fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 8) == 0;
  }
  // Closing it drops the connections still waiting, and removes the socket.
  void Close(const QString& path) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    unlink(path.toUtf8().constData());
  }
  ~SilentServer() {
    if (fd_ >= 0) close(fd_);
  }

 private:
  int fd_ = -1;
};
// Whether a device of that name is listed now.
bool Listed(const QString& name) {
  for (UINT id = 0; id < waveInGetNumDevs(); ++id) {
    WAVEINCAPSA caps{};
    if (waveInGetDevCapsA(id, &caps, sizeof caps) == MMSYSERR_NOERROR && QString::fromUtf8(caps.szPname) == name)
      return true;
  }
  return false;
}
}  // namespace

class SoundServerLater : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QFile cards("/proc/asound/cards");
    if (cards.open(QIODevice::ReadOnly) && !cards.readAll().contains("no soundcards"))
      QSKIP("this machine has a sound card of its own");
    QVERIFY(folder_.isValid());
    socket_ = folder_.filePath("native");
    qputenv("PULSE_SERVER", "unix:" + socket_.toUtf8());
    QVERIFY(neverAnswers_.Listen(socket_));
  }

  void startWithAServerThatNeverAnswers() {
    QElapsedTimer clock;
    clock.start();
    InstallSoundCard();
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString("the start waited %1 ms").arg(clock.elapsed())));
    QCOMPARE(mixerGetNumDevs(), 0u);
    ModalDriver driver;
    form_ = std::make_unique<TFormMain>();
    form_->DoCreate();
    QCOMPARE(driver.messages.size(), size_t(1));
    QCOMPARE(driver.messages[0].caption, QString("Orvellis"));
    QCOMPARE(form_->DeviceId(), -1);
    QVERIFY(!form_->TbnRecord->isEnabled());
    QVERIFY(!form_->TbnPlay->isEnabled());
  }

  void serverThatComesLaterIsFound() {
    neverAnswers_.Close(socket_);
    PrivateSoundServer server(socket_);
    QVERIFY2(server.Running(), qPrintable(server.Log()));
    QTRY_COMPARE_WITH_TIMEOUT(form_->DeviceId(), 0, 10000);
    QVERIFY(form_->TbnRecord->isEnabled());
    QVERIFY(form_->TbnPlay->isEnabled());
    QCOMPARE(QStringList({form_->LblChannels->text(), form_->LblSampleBit->text(), form_->LblSampleRate->text()}),
             QStringList({"Stereo", "16-bit", "44100Hz"}));

    QTemporaryDir recordings;
    MakeTone(recordings.filePath("tone.wav"), 10, 440);
    SinkPlayer tone(recordings.filePath("tone.wav"), "private_null");
    QTest::qWait(300);
    form_->SetDefaultDir(recordings.path().toStdString() + "/");
    ModalDriver driver;
    form_->TbnRecord->click();
    QCOMPARE(form_->State(), tsRecording);
    QTRY_VERIFY_WITH_TIMEOUT(form_->Player()->BytesRecorded() > 44100 * 4, 10000);
    form_->TbnStop->click();
    QCoreApplication::sendPostedEvents();
    QVERIFY(driver.messages.empty());
    const std::vector<double> samples =
        FirstChannel(FileContents(recordings.filePath("Untitled0.wav")).mid(kWaveHeaderSize), 2, 16);
    QVERIFY(std::abs(DominantFrequency(samples, 44100) - 440) < 440 * 0.02);
  }

  // The server dies, time and again, just as the program reads what its news said: nothing is
  // taken on trust (a refused request would abort the program), and once a server answers again
  // the list is its own.
  void serverKilledAmidItsNews() {
    for (int round = 0; round < 8; ++round) {
      PrivateSoundServer server(socket_);
      QVERIFY2(server.Running(), qPrintable(server.Log()));
      QTRY_VERIFY_WITH_TIMEOUT(Listed("Sound of Null Output"), 10000);
      QVERIFY(Pactl({"load-module", "module-null-sink", "sink_name=news", "sink_properties=device.description=News"}));
      QTest::qWait(round);
      server.Kill();
    }
    PrivateSoundServer server(socket_);
    QVERIFY2(server.Running(), qPrintable(server.Log()));
    QTRY_VERIFY_WITH_TIMEOUT(Listed("Sound of Null Output") && !Listed("Sound of News"), 10000);
    QCOMPARE(form_->DeviceId(), 0);
    form_.reset();
  }

 private:
  QTemporaryDir folder_;
  QString socket_;
  SilentServer neverAnswers_;
  std::unique_ptr<TFormMain> form_;
};

QTEST_MAIN(SoundServerLater)
#include "tst_sound_server_later.moc"
