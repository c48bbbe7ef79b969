// The list of capture devices without a server: what a server's state makes of it (the devices in
// their order, their names whole and short, the mixer each source has), and the indices and
// places the list keeps as devices come and go.
#include <QtTest>

#include "core/device_names.h"
#include "sound/capture_devices.h"
#include "sound/pulse_mixer.h"
#include "sound/server_inputs.h"

namespace {
// "name|whole name|what it records" of every device, in order.
QStringList Shown(const std::vector<ListedDevice>& listed) {
  const auto records = [](const CaptureDevice& device) -> std::string {
    switch (device.input) {
      case ServerInput::kSource: return device.source;
      case ServerInput::kDefaultInput: return "<default input>";
      case ServerInput::kDefaultOutput: return "<default output>";
      case ServerInput::kDefaultInputAndOutput: return "<default input and output>";
      case ServerInput::kNone: break;
    }
    return "<alsa " + device.pcm + ">";
  };
  QStringList shown;
  for (const ListedDevice& entry : listed)
    shown << QString::fromStdString(entry.device.name + "|" + entry.device.wholeName + "|" + records(entry.device));
  return shown;
}

// The name at every index, "" where the device is gone.
QStringList Names(const CaptureDevices& devices, bool whole = false) {
  QStringList names;
  for (UINT id = 0; id < devices.Count(); ++id) {
    CaptureDevice device;
    names << (devices.Find(id, device) == MMSYSERR_NOERROR ? QString::fromStdString(whole ? device.wholeName : device.name)
                                                           : "");
  }
  return names;
}

// The index at every place of the last listing.
QList<UINT> Order(const CaptureDevices& devices) {
  QMap<UINT, UINT> byPlace;
  for (UINT id = 0; id < devices.Count(); ++id)
    if (UINT place = 0; devices.ListedAt(id, place) == MMSYSERR_NOERROR) byPlace[place] = id;
  return byPlace.values();
}

ListedDevice Device(const std::string& key, const std::string& name, const std::string& whole = "") {
  CaptureDevice device;
  device.name = name;
  device.wholeName = whole;
  device.input = ServerInput::kSource;
  device.source = key;
  return {key, device};
}

ServerSource Source(const std::string& name, const std::string& description, bool monitor = false) {
  ServerSource source;
  source.name = name;
  source.description = description;
  source.monitor = monitor;
  return source;
}

ServerState Desktop() {
  ServerState state;
  state.defaultSink = "speakers";
  state.defaultSource = "usb_mic";
  state.sources = {Source("speakers.monitor", "Monitor of Speakers", true), Source("usb_mic", "USB Microphone"),
                   Source("hdmi.monitor", "Monitor of HDMI", true), Source("line", "Line In")};
  state.sinks = {{"hdmi", "HDMI", "hdmi.monitor"}, {"speakers", "Speakers", "speakers.monitor"}};
  return state;
}

// "item:on" for each item of a mixer's selector, and the volume of its first input.
QStringList Selector(const MixerModel& model) {
  QStringList shown;
  const MixerControlModel& selector = model.destinations.at(0).line.controls.at(0);
  for (size_t k = 0; k < selector.items.size(); ++k)
    shown << QString::fromStdString(selector.items[k]) + (selector.values.at(k * 2) ? ":on" : ":off");
  return shown;
}
}  // namespace

class ServerInputs : public QObject {
  Q_OBJECT
 private slots:
  // Device 0 is the desktop's default input, then the microphones and line-ins by description,
  // the outputs' monitors by their outputs, and what the default output plays; the two that
  // follow a default say in their whole names what they record now, and every one records in
  // all formats.
  void listFromTheServer() {
    ServerState state = Desktop();
    const std::vector<ListedDevice> listed = ListServerInputs(state);
    QCOMPARE(Shown(listed), QStringList({"Default capture device|Default capture device (USB Microphone)|<default input>",
                                         "USB Microphone|USB Microphone|usb_mic",
                                         "Line In|Line In|line",
                                         "Sound of HDMI|Sound of HDMI|hdmi.monitor",
                                         "Sound of Speakers|Sound of Speakers|speakers.monitor",
                                         "What the computer plays|What the computer plays (Speakers)|<default output>",
                                         "Microphone and computer|Microphone and what the computer plays (USB Microphone "
                                         "and Speakers)|<default input and output>"}));
    for (const ListedDevice& entry : listed) QCOMPARE(entry.device.formats, 0xFFFFFu);
    QCOMPARE(state.SourceOf(listed[0].device), std::string("usb_mic"));
    const CaptureDevice& whatPlays = listed[listed.size() - 2].device;
    QCOMPARE(state.SourceOf(whatPlays), std::string("speakers.monitor"));
    // The mix's mixer is the microphone's.
    QCOMPARE(state.SourceOf(listed.back().device), std::string("usb_mic"));
    // What plays keeps its key, and the stream its device, when the default output changes.
    state.defaultSink = "hdmi";
    QCOMPARE(ListServerInputs(state)[listed.size() - 2].key, listed[listed.size() - 2].key);
    QCOMPARE(ListServerInputs(state)[listed.size() - 2].device.wholeName, std::string("What the computer plays (HDMI)"));
    QCOMPARE(state.SourceOf(whatPlays), std::string("hdmi.monitor"));
    state.defaultSink = "";
    state.defaultSource = "";
    QCOMPARE(ListServerInputs(state).size(), listed.size() - 2);
    QCOMPARE(ListServerInputs(state).front().device.wholeName, std::string("Default capture device"));
  }

  // Whole names are shown as the server gives them, however long; the short ones stop at 31
  // bytes where a character begins, and both are made unique apart.
  void wholeAndShortNames_data() {
    QTest::addColumn<QString>("description");
    QTest::newRow("31 bytes") << QString(31, 'a');
    QTest::newRow("32 bytes") << QString(32, 'b');
    QTest::newRow("100 bytes") << QString(100, 'c');
    QTest::newRow("200 bytes, not ASCII") << QString(100, QChar(0x00E9));
  }
  void wholeAndShortNames() {
    QFETCH(QString, description);
    const std::string text = description.toStdString();
    CaptureDevices devices({Device("a", text, text), Device("b", text + "!", text + "!"), Device("c", text, text)});
    const QStringList whole = Names(devices, true);
    QCOMPARE(whole, QStringList({description, description + "!", description + " (2)"}));
    for (const QString& name : Names(devices)) {
      QVERIFY(name.toUtf8().size() <= 31);
      QVERIFY(!name.contains(QChar::ReplacementCharacter));
    }
    QCOMPARE(Names(devices).removeDuplicates(), 0);
    QCOMPARE(Names(devices)[0], QString::fromStdString(ShortDeviceName(text)));
  }

  // An index names one device for good: one that goes leaves a hole, one that comes back gets
  // its old index, a new one the next; the places follow the last listing, so a device plugged
  // in later stands with its kind whatever its index.
  void indicesStayPlacesFollow() {
    CaptureDevices devices;
    QCOMPARE(devices.Count(), 0u);
    QVERIFY(devices.Update({Device("default", "Default"), Device("a", "Mic"), Device("b", "Mic")}));
    QCOMPARE(Names(devices), QStringList({"Default", "Mic", "Mic (2)"}));
    QVERIFY(!devices.Update({Device("default", "Default"), Device("a", "Mic"), Device("b", "Mic")}));
    QVERIFY(devices.Update({Device("default", "Default"), Device("b", "Mic"), Device("c", "Line")}));
    QCOMPARE(Names(devices), QStringList({"Default", "", "Mic", "Line"}));
    CaptureDevice device;
    QCOMPARE(devices.Find(1, device), MMSYSERR_NODRIVER);
    QCOMPARE(devices.Find(4, device), MMSYSERR_BADDEVICEID);
    UINT place = 0;
    QCOMPARE(devices.ListedAt(1, place), MMSYSERR_NODRIVER);
    QVERIFY(devices.Update({Device("default", "Default"), Device("d", "New Mic"), Device("c", "Line"), Device("a", "Mic")}));
    QCOMPARE(Names(devices), QStringList({"Default", "Mic", "", "Line", "New Mic"}));
    QCOMPARE(Order(devices), QList<UINT>({0, 4, 3, 1}));
    QVERIFY(devices.Update({}));
    QCOMPARE(Names(devices), QStringList({"", "", "", "", ""}));
  }

  // A source's mixer: its ports by description, the unavailable marked, the active one on unless
  // the source is muted; one "Capture" input without ports; the source's own volume on every
  // input, shown whole when it is louder than full.
  void sourceMixer_data() {
    QTest::addColumn<QStringList>("ports");  // name=description, a leading '!' for unavailable
    QTest::addColumn<QString>("active");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<QStringList>("shown");
    const QStringList three{"mic=Microphone", "line=Line In", "!headset=Headset Microphone"};
    QTest::newRow("line in active") << three << "line" << false
                                    << QStringList({"Microphone:off", "Line In:on", "Headset Microphone (unplugged):off"});
    QTest::newRow("muted") << three << "line" << true
                           << QStringList({"Microphone:off", "Line In:off", "Headset Microphone (unplugged):off"});
    QTest::newRow("none active") << three << "" << false
                                 << QStringList({"Microphone:off", "Line In:off", "Headset Microphone (unplugged):off"});
    QTest::newRow("no ports") << QStringList() << "" << false << QStringList({"Capture:on"});
    QTest::newRow("no ports, muted") << QStringList() << "" << true << QStringList({"Capture:off"});
  }
  void sourceMixer() {
    QFETCH(QStringList, ports);
    QFETCH(QString, active);
    QFETCH(bool, muted);
    QFETCH(QStringList, shown);
    ServerSource source = Source("mic", "Mic");
    for (QString port : ports) {
      const bool available = !port.startsWith('!');
      port.remove(0, available ? 0 : 1);
      source.ports.push_back({port.section('=', 0, 0).toStdString(), port.section('=', 1).toStdString(), available});
    }
    source.activePort = active.toStdString();
    source.muted = muted;
    source.volume = {30000, 40000};
    const MixerModel model = SourceMixerModel(source);
    QCOMPARE(Selector(model), shown);
    const MixerControlModel& selector = model.destinations[0].line.controls[0];
    QCOMPARE(selector.type, MIXERCONTROL_CONTROLTYPE_MUX);
    QCOMPARE(model.destinations[0].sources.size(), selector.items.size());
    for (const MixerLineModel& input : model.destinations[0].sources) {
      QCOMPARE(input.channels, 2u);
      QCOMPARE(input.controls.at(0).values, (std::vector<LONG>{30000, 40000}));
      QCOMPARE(input.controls[0].maximum, LONG(kServerVolumeNorm));
    }
    source.volume = {98304, 65536};
    QCOMPARE(SourceMixerModel(source).destinations[0].sources[0].controls[0].maximum, LONG(98304));
  }
};

QTEST_APPLESS_MAIN(ServerInputs)
#include "tst_server_inputs.moc"
