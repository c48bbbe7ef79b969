// The list of capture devices without a server: what a server's state makes of it, the ALSA
// control names of the server's sources, and the indices the list keeps as devices come and go.
#include <QtTest>

#include "sound/capture_devices.h"
#include "sound/server_inputs.h"

namespace {
// "name|source|control" of every device, in order.
QStringList Shown(const std::vector<ListedDevice>& listed) {
  QStringList shown;
  for (const ListedDevice& entry : listed)
    shown << QString::fromStdString(entry.device.name + "|" + entry.device.source + "|" + entry.device.control);
  return shown;
}

// The name at every index, "" where the device is gone.
QStringList Names(const CaptureDevices& devices) {
  QStringList names;
  for (UINT id = 0; id < devices.Count(); ++id) {
    CaptureDevice device;
    names << (devices.Find(id, device) == MMSYSERR_NOERROR ? QString::fromStdString(device.name) : "");
  }
  return names;
}

ListedDevice Device(const std::string& key, const std::string& name) { return {key, {name, "", key, "", 0}}; }
}  // namespace

class ServerInputs : public QObject {
  Q_OBJECT
 private slots:
  // Device 0 is the server's default input (no source named, no ALSA PCM); then the microphones and line-ins by description, the outputs'
  // monitors by their outputs, and what the default output plays; every one in all formats.
  void listFromTheServer() {
    ServerState state;
    state.defaultSink = "speakers";
    state.sources = {{"speakers.monitor", "Monitor of Speakers", true},
                     {"usb_mic", "USB Microphone", false},
                     {"hdmi.monitor", "Monitor of HDMI", true},
                     {"line", "Line In", false}};
    state.sinks = {{"hdmi", "HDMI", "hdmi.monitor"}, {"speakers", "Speakers", "speakers.monitor"}};
    const std::vector<ListedDevice> listed = ListServerInputs(state);
    QCOMPARE(Shown(listed), QStringList({"Default capture device||default",
                                         "USB Microphone|usb_mic|pulse:DEVICE=\"usb_mic\"",
                                         "Line In|line|pulse:DEVICE=\"line\"",
                                         "Sound of HDMI|hdmi.monitor|pulse:DEVICE=\"hdmi.monitor\"",
                                         "Sound of Speakers|speakers.monitor|pulse:DEVICE=\"speakers.monitor\"",
                                         "What the computer plays|speakers.monitor|pulse:DEVICE=\"speakers.monitor\""}));
    QCOMPARE(listed[0].device.pcm, std::string());
    for (const ListedDevice& entry : listed) QCOMPARE(entry.device.formats, 0xFFFFFu);
    // What plays keeps its key when the default output changes.
    state.defaultSink = "hdmi";
    QCOMPARE(ListServerInputs(state).back().key, listed.back().key);
    QCOMPARE(ListServerInputs(state).back().device.source, std::string("hdmi.monitor"));
    state.defaultSink = "";
    QCOMPARE(ListServerInputs(state).size(), listed.size() - 1);
  }

  // Quoted and escaped as ALSA's configuration reads a string.
  void controlNames_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("control");
    QTest::newRow("plain") << "alsa_input.usb-mic" << "pulse:DEVICE=\"alsa_input.usb-mic\"";
    QTest::newRow("colons and commas") << "bluez_input.00:11:22,x" << "pulse:DEVICE=\"bluez_input.00:11:22,x\"";
    QTest::newRow("blanks") << "my mic" << "pulse:DEVICE=\"my mic\"";
    QTest::newRow("quotes") << "say \"hi\"" << "pulse:DEVICE=\"say \\\"hi\\\"\"";
    QTest::newRow("backslash") << "a\\b" << "pulse:DEVICE=\"a\\\\b\"";
  }
  void controlNames() {
    QFETCH(QString, source);
    QFETCH(QString, control);
    QCOMPARE(QString::fromStdString(PulseControlName(source.toStdString())), control);
  }

  // An index names one device for good: one that goes leaves a hole, one that comes back gets
  // its old index, a new one the next; names are made short and unique as listed.
  void indicesStay() {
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
    QVERIFY(devices.Update({Device("c", "Line"), Device("a", "Mic")}));
    QCOMPARE(Names(devices), QStringList({"", "Mic", "", "Line"}));
    QVERIFY(devices.Update({}));
    QCOMPARE(Names(devices), QStringList({"", "", "", ""}));
  }
};

QTEST_APPLESS_MAIN(ServerInputs)
#include "tst_server_inputs.moc"
