// ctest-labels: pulse
// The mixer service on ALSA's simple mixer, as a desktop without a sound server has it, here on
// ALSA's default control, which the test sound server serves: its one capture input, its switch
// and its volume, checked against what the server itself reports.
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "support/pactl.h"
#include "engine/mixer_access.h"
#include "sound/alsa_devices.h"
#include "sound/sound_mixer.h"
#include "support/mixer_device_names.h"

namespace {
const QString kSource = "@DEFAULT_SOURCE@";  // what ALSA's default device records

// The server's volume of the source, per channel.
QList<int> ServerVolume() {
  QList<int> volumes;
  const QRegularExpression channel(R"((front-left|front-right): (\d+) /)");
  QString text;
  if (!Pactl({"get-source-volume", kSource}, &text)) return volumes;
  for (const auto& match : channel.globalMatch(text))
    volumes << match.captured(2).toInt();
  return volumes;
}

bool ServerMuted() {
  QString text;
  return Pactl({"get-source-mute", kSource}, &text) && text.contains("yes");
}
}  // namespace

class AlsaMixerService : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    InstallMixerDriver(&mixer_);
    QCOMPARE(GetMixerDeviceNames(), std::vector<std::string>{"Default capture device"});
  }
  void cleanupTestCase() { InstallMixerDriver(nullptr); }

  void oneCaptureInput() {
    std::vector<std::string> names;
    QVERIFY(GetMixerSourceNames(0, names));
    QCOMPARE(names, std::vector<std::string>{"Capture"});
    SourceSelector selector;
    QVERIFY(FindSourceSelector(0, selector));
    QCOMPARE(selector.channels, 1u);
  }

  void volumeFollowsTheServer() {
    QVERIFY(Pactl({"set-source-volume", kSource, "30000"}));
    int minimum = -1, maximum = -1, value = -1;
    QVERIFY(GetSourceVolume(0, 0, minimum, maximum, value));
    QCOMPARE(QList<int>({minimum, maximum, value}), QList<int>({0, 65536, 30000}));
    QVERIFY(SetSourceVolume(0, 0, 12345));
    QCOMPARE(ServerVolume(), QList<int>({12345, 12345}));
    QVERIFY(GetSourceVolume(0, 0, minimum, maximum, value));
    QCOMPARE(value, 12345);
    QVERIFY(!SetSourceVolume(0, 0, 65537));
    QCOMPARE(ServerVolume(), QList<int>({12345, 12345}));
  }

  // The input is chosen by its capture switch: on unmutes the source, choosing no input mutes it.
  void inputFollowsTheSwitch() {
    int source = -1;
    QVERIFY(SetMixerSource(0, 1));
    QVERIFY(ServerMuted());
    QVERIFY(GetMixerSource(0, source));
    QCOMPARE(source, -1);
    QVERIFY(SetMixerSource(0, 0));
    QVERIFY(!ServerMuted());
    QVERIFY(GetMixerSource(0, source));
    QCOMPARE(source, 0);
  }

 private:
  CaptureDevices devices_{{{"default", AlsaCaptureDevice("Default capture device", "default", "default")}}};
  SoundMixer mixer_{devices_, nullptr};
};

QTEST_MAIN(AlsaMixerService)
#include "tst_alsa_mixer.moc"
