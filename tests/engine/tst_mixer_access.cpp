// The recording input and its volume through the mixer service, on mixers the virtual card builds.
#include <QtTest>

#include "engine/mixer_access.h"
#include "support/mixer_device_names.h"
#include "virtual_card/virtual_sound_card.h"

using Call = VirtualMixer::Call;
using Input = VirtualMixer::Input;
using Values = std::vector<LONG>;
Q_DECLARE_METATYPE(Values)

namespace {
// A card whose mixer 0 lists these inputs.
void AddMixer(VirtualSoundCard& card, const std::vector<Input>& inputs) {
  card.AddDevice("Card", 0xFFFFF);
  card.mixer.devices.back().model = VirtualMixer::WaveInMixer(inputs);
}

const std::vector<Input> kThreeInputs = {{"Mic"}, {"Line In"}, {"CD"}};

// The selector's values as on or off per item, for a uniform two-channel selector.
Values OnPerItem(const MixerControlModel& selector) {
  Values on;
  for (size_t item = 0; item < selector.items.size(); ++item) on.push_back(selector.values[item * 2]);
  return on;
}

void SetOnPerItem(MixerControlModel& selector, const Values& on) {
  selector.values.clear();
  for (LONG value : on) selector.values.insert(selector.values.end(), 2, value);
}
}  // namespace

class MixerAccess : public QObject {
  Q_OBJECT
 private slots:
  void deviceNames() {
    {
      VirtualSoundCard none;
      QVERIFY(GetMixerDeviceNames().empty());
    }
    VirtualSoundCard card;
    for (const char* name : {"Card A", "Card B", "Card C"}) card.AddDevice(name, 0xFFFFF);
    QCOMPARE(GetMixerDeviceNames(), (std::vector<std::string>{"Card A", "Card B", "Card C"}));
    // A mixer that does not answer is left out and the later names move up a position.
    card.mixer.devices[1].capsFail = true;
    QCOMPARE(GetMixerDeviceNames(), (std::vector<std::string>{"Card A", "Card C"}));
    const std::vector<MixerDevice> devices = GetMixerDevices();
    QCOMPARE(devices.size(), size_t(2));
    QCOMPARE(devices[1].id, 2);
    QCOMPARE(devices[1].name, std::string("Card C"));
  }

  void sourceNamesAppendInItemOrder() {
    VirtualSoundCard card;
    AddMixer(card, kThreeInputs);
    std::vector<std::string> names{"kept"};
    QVERIFY(GetMixerSourceNames(0, names));
    QCOMPARE(names, (std::vector<std::string>{"kept", "Mic", "Line In", "CD"}));
    SourceSelector selector;
    QVERIFY(FindSourceSelector(0, selector));
    QCOMPARE(selector.channels, 1u);
    QCOMPARE(selector.items, 3u);
    QCOMPARE(selector.line.dwComponentType, MIXERLINE_COMPONENTTYPE_DST_WAVEIN);
  }

  // The selector is the first list-class control of the wave-in line, whichever list type it is.
  void selectorIsFirstListControl() {
    VirtualSoundCard card;
    AddMixer(card, kThreeInputs);
    MixerLineModel& line = card.mixer.devices[0].model.destinations[0].line;
    MixerControlModel volume;
    volume.type = MIXERCONTROL_CONTROLTYPE_VOLUME;
    volume.maximum = 10;
    volume.values = {5, 5};
    MixerControlModel second = line.controls[0];
    second.type = MIXERCONTROL_CONTROLTYPE_SINGLESELECT;
    second.items = {"Other A", "Other B"};
    second.values = {0, 0, 1, 1};
    line.controls.insert(line.controls.begin(), volume);
    line.controls.push_back(second);
    std::vector<std::string> names;
    QVERIFY(GetMixerSourceNames(0, names));
    QCOMPARE(names, (std::vector<std::string>{"Mic", "Line In", "CD"}));
  }

  void chosenInput_data() {
    QTest::addColumn<uint>("type");
    QTest::addColumn<Values>("on");
    QTest::addColumn<int>("reported");  // from a start of 7
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<Values>("after");
    QTest::newRow("mux, second on, choose third")
        << uint(MIXERCONTROL_CONTROLTYPE_MUX) << Values{0, 1, 0} << 1 << 2 << true << Values{0, 0, 1};
    QTest::newRow("mixer, two on: lower reported, one left on")
        << uint(MIXERCONTROL_CONTROLTYPE_MIXER) << Values{0, 1, 1} << 1 << 0 << true << Values{1, 0, 0};
    QTest::newRow("mixer, none on: index kept")
        << uint(MIXERCONTROL_CONTROLTYPE_MIXER) << Values{0, 0, 0} << 7 << 1 << true << Values{0, 1, 0};
    QTest::newRow("mixer, beyond the last: all off")
        << uint(MIXERCONTROL_CONTROLTYPE_MIXER) << Values{1, 0, 0} << 0 << 3 << true << Values{0, 0, 0};
    // A single-select list cannot have every input off: the mixer refuses and keeps its input.
    QTest::newRow("mux, beyond the last: refused")
        << uint(MIXERCONTROL_CONTROLTYPE_MUX) << Values{1, 0, 0} << 0 << 3 << false << Values{1, 0, 0};
  }
  void chosenInput() {
    QFETCH(uint, type);
    QFETCH(Values, on);
    QFETCH(int, reported);
    QFETCH(int, chosen);
    QFETCH(bool, taken);
    QFETCH(Values, after);
    VirtualSoundCard card;
    AddMixer(card, kThreeInputs);
    MixerControlModel& selector = card.mixer.devices[0].Selector();
    selector.type = type;
    SetOnPerItem(selector, on);
    int source = 7;
    QVERIFY(GetMixerSource(0, source));
    QCOMPARE(source, reported);
    QCOMPARE(SetMixerSource(0, chosen), taken);
    QCOMPARE(OnPerItem(selector), after);
  }

  // A selector that is not uniform holds one value per channel of every item: each item is listed
  // once, reported by its item position, and chosen on all its channels.
  void selectorNotUniform() {
    VirtualSoundCard card;
    AddMixer(card, kThreeInputs);
    MixerControlModel& selector = card.mixer.devices[0].Selector();
    selector.flags = MIXERCONTROL_CONTROLF_MULTIPLE;
    selector.values = {0, 0, 0, 0, 0, 1};  // only the right channel of CD
    SourceSelector found;
    QVERIFY(FindSourceSelector(0, found));
    QCOMPARE(found.channels, 2u);
    std::vector<std::string> names;
    QVERIFY(GetMixerSourceNames(0, names));
    QCOMPARE(names, (std::vector<std::string>{"Mic", "Line In", "CD"}));
    int source = -1;
    QVERIFY(GetMixerSource(0, source));
    QCOMPARE(source, 2);
    QVERIFY(SetMixerSource(0, 1));
    QCOMPARE(selector.values, (Values{0, 0, 1, 1, 0, 0}));
  }

  // A list control without several items has no inputs to list or choose.
  void selectorWithoutItems() {
    VirtualSoundCard card;
    AddMixer(card, kThreeInputs);
    MixerControlModel& selector = card.mixer.devices[0].Selector();
    selector.type = MIXERCONTROL_CONTROLTYPE_MIXER;
    selector.flags = MIXERCONTROL_CONTROLF_UNIFORM;
    selector.values = {1, 1};
    std::vector<std::string> names;
    QVERIFY(GetMixerSourceNames(0, names));
    QVERIFY(names.empty());
    int source = 5;
    QVERIFY(GetMixerSource(0, source));
    QCOMPARE(source, 5);
    QVERIFY(SetMixerSource(0, 0));
    QCOMPARE(selector.values, (Values{0, 0}));
  }

  void volume_data() {
    QTest::addColumn<uint>("channels");
    QTest::addColumn<bool>("uniform");
    QTest::addColumn<Values>("written");  // what the mixer is given for a volume of 20
    QTest::newRow("stereo, uniform") << 2u << true << Values{20, 20};
    QTest::newRow("stereo") << 2u << false << Values{20, 20};
    QTest::newRow("mono, not marked uniform") << 1u << false << Values{20};
    QTest::newRow("four channels: every one") << 4u << false << Values{20, 20, 20, 20};
  }
  void volume() {
    QFETCH(uint, channels);
    QFETCH(bool, uniform);
    QFETCH(Values, written);
    VirtualSoundCard card;
    AddMixer(card, {{"Mic"}, {"Line In", channels, -10, 90, 35}});
    MixerControlModel& fader = card.mixer.devices[0].Fader(1);
    fader.flags = uniform ? MIXERCONTROL_CONTROLF_UNIFORM : 0;
    int minimum = 0, maximum = 0, value = 0;
    QVERIFY(GetSourceVolume(0, 1, minimum, maximum, value));
    QCOMPARE(QList<int>({minimum, maximum, value}), QList<int>({-10, 90, 35}));
    QVERIFY(SetSourceVolume(0, 1, 20));
    QCOMPARE(fader.values, written);
    // The request itself carries one value for a uniform fader, one per channel otherwise.
    const auto& writes = card.mixer.devices[0].writes;
    QCOMPARE(writes.size(), size_t(1));
    QCOMPARE(writes[0].values, written);
  }

  void volumeOutOfRangeIsRefused() {
    VirtualSoundCard card;
    AddMixer(card, {{"Mic", 2, 0, 100, 40}});
    QVERIFY(!SetSourceVolume(0, 0, 101));
    QVERIFY(!SetSourceVolume(0, 0, -1));
    QCOMPARE(card.mixer.devices[0].Fader(0).values, (Values{40, 40}));
  }

  void volumeFailures_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("boundsWritten");
    QTest::newRow("source beyond the lines") << 3 << false;
    QTest::newRow("source without a fader") << 1 << false;
    QTest::newRow("fader value unreadable") << 0 << true;
  }
  void volumeFailures() {
    QFETCH(int, source);
    QFETCH(bool, boundsWritten);
    VirtualSoundCard card;
    AddMixer(card, {{"Mic", 2, 5, 50, 30}, {"Line In", 2, 0, 100, 10, false}, {"CD"}});
    card.mixer.devices[0].Fader(0).readable = false;
    int minimum = -1, maximum = -1, value = -1;
    QVERIFY(!GetSourceVolume(0, source, minimum, maximum, value));
    QCOMPARE(QList<int>({minimum, maximum}), boundsWritten ? QList<int>({5, 50}) : QList<int>({-1, -1}));
    QCOMPARE(value, -1);
    // Without a fader there is nothing to set; an unreadable fader can still be set.
    QCOMPARE(SetSourceVolume(0, source, 20), boundsWritten);
  }

  // Each operation fails, with its outputs as they were, when a call it relies on fails; a call it
  // does not make cannot fail it.
  void failingCalls_data() {
    QTest::addColumn<int>("call");
    QTest::addColumn<QList<bool>>("results");  // names, get source, set source, get volume, set volume
    QTest::newRow("line info") << int(Call::GetLineInfo) << QList<bool>{false, false, false, false, false};
    QTest::newRow("line controls") << int(Call::GetLineControls) << QList<bool>{false, false, false, false, false};
    QTest::newRow("read details") << int(Call::GetControlDetails) << QList<bool>{false, false, true, false, true};
    QTest::newRow("write details") << int(Call::SetControlDetails) << QList<bool>{true, true, false, true, false};
  }
  void failingCalls() {
    QFETCH(int, call);
    QFETCH(QList<bool>, results);
    VirtualSoundCard card;
    AddMixer(card, kThreeInputs);
    card.mixer.devices[0].failingCalls.insert(static_cast<Call>(call));
    std::vector<std::string> names;
    int source = 9, minimum = -1, maximum = -1, value = -1;
    QCOMPARE(GetMixerSourceNames(0, names), results[0]);
    QCOMPARE(names.size(), results[0] ? size_t(3) : size_t(0));
    QCOMPARE(GetMixerSource(0, source), results[1]);
    QCOMPARE(source, results[1] ? 0 : 9);
    QCOMPARE(SetMixerSource(0, 1), results[2]);
    QCOMPARE(GetSourceVolume(0, 0, minimum, maximum, value), results[3]);
    QCOMPARE(value, results[3] ? 32768 : -1);
    QCOMPARE(SetSourceVolume(0, 0, 100), results[4]);
    QCOMPARE(card.mixer.devices[0].writes.size(), size_t(results[2] + results[4]));
  }

  void mixersWithoutSelector_data() {
    QTest::addColumn<int>("shape");
    QTest::newRow("no wave-in line") << 0;
    QTest::newRow("no list-class control") << 1;
    QTest::newRow("no such mixer") << 2;
  }
  void mixersWithoutSelector() {
    QFETCH(int, shape);
    VirtualSoundCard card;
    AddMixer(card, kThreeInputs);
    MixerDestinationModel& destination = card.mixer.devices[0].model.destinations[0];
    if (shape == 0) destination.line.componentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    if (shape == 1) destination.line.controls.clear();
    const int mixer = shape == 2 ? 1 : 0;
    std::vector<std::string> names;
    int source = 4;
    QVERIFY(!GetMixerSourceNames(mixer, names));
    QVERIFY(!GetMixerSource(mixer, source));
    QVERIFY(!SetMixerSource(mixer, 0));
    QVERIFY(names.empty());
    QCOMPARE(source, 4);
    int minimum = 0, maximum = 0, value = 0;
    // The faders hang on the wave-in line's sources, not on its selector.
    QCOMPARE(GetSourceVolume(mixer, 0, minimum, maximum, value), shape == 1);
    QVERIFY(card.mixer.devices[0].writes.empty());
  }
};

QTEST_MAIN(MixerAccess)
#include "tst_mixer_access.moc"
