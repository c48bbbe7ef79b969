// With no sound server and no sound card, ALSA offers no device and the window says so once.
#include <QFile>
#include <QtTest>

#include "forms/form_main.h"
#include "sound/sound_card.h"
#include "platform/mixer.h"
#include "support/modal_driver.h"

class AlsaWithoutServer : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // Skips only when the card list opens and doesn't say there are none; if the file can't be
    // opened, the test runs.
    QFile cards("/proc/asound/cards");
    if (cards.open(QIODevice::ReadOnly) && !cards.readAll().contains("no soundcards"))
      QSKIP("this machine has a sound card of its own");
    // Points the sound client at a socket that can't exist; this must be set before
    // InstallSoundCard.
    qputenv("PULSE_SERVER", "unix:/nonexistent/orvellis-no-server");
    InstallSoundCard();
  }

  void noDeviceMessage() {
    QCOMPARE(mixerGetNumDevs(), 0u);
    ModalDriver driver;
    TFormMain form;
    form.DoCreate();
    // ModalDriver collects the message boxes the form shows; exactly one is expected.
    QCOMPARE(driver.messages.size(), size_t(1));
    QCOMPARE(driver.messages[0].caption, QString("Orvellis"));
    // No device is chosen, and both record and play stay disabled.
    QCOMPARE(form.FDeviceId, -1);
    QVERIFY(!form.TbnRecord->isEnabled());
    QVERIFY(!form.TbnPlay->isEnabled());
  }
};

QTEST_MAIN(AlsaWithoutServer)
#include "tst_alsa_without_server.moc"
