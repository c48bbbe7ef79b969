// ctest-labels: pulse
// The device list while the test sound server answers: device 0 is the default input, in every format.
#include <QtTest>

#include "forms/form_main.h"
#include "platform/mixer.h"
#include "platform/wavein.h"
#include "sound/sound_card.h"

class AlsaDevices : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    InstallSoundCard();
  }

  void defaultDeviceComesFirst() {
    QVERIFY(waveInGetNumDevs() >= 1);
    QCOMPARE(mixerGetNumDevs(), waveInGetNumDevs());
    WAVEINCAPSA caps{};
    QCOMPARE(waveInGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    QCOMPARE(QString(caps.szPname), QString("Default capture device"));
    // The sound server converts, so it takes every catalogue format.
    QCOMPARE(caps.dwFormats, 0xFFFFFu);
    QCOMPARE(waveInGetDevCapsA(waveInGetNumDevs(), &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  }

  void mainWindowChoosesCdQuality() {
    TFormMain form;
    form.DoCreate();
    QCOMPARE(form.DeviceId(), 0);
    QCOMPARE(form.FormatFlag(), 0x800u);
    QCOMPARE(form.LblChannels->text(), QString("Stereo"));
    QCOMPARE(form.LblSampleBit->text(), QString("16-bit"));
    QCOMPARE(form.LblSampleRate->text(), QString("44100Hz"));
  }
};

QTEST_MAIN(AlsaDevices)
#include "tst_alsa_devices.moc"
