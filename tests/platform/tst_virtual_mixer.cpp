// The mixer service's rules for lines, controls and values, as every backend answers them; here on
// a mixer the virtual card builds.
#include <QtTest>
#include <cstring>

#include "virtual_card/virtual_sound_card.h"

namespace {
// Mixer 1 of the card: inputs Mic (stereo, 0..100) and Line In (mono, without a fader).
// Its controls are numbered: 0 the selector, 1 the Mic fader.
constexpr UINT kMixer = 1;
constexpr DWORD kSelector = 0;
constexpr DWORD kMicFader = 1;

// Both devices must be added before devices[kMixer] is indexed, since mixer 1 is the second device
// added; only its model is replaced, so mixer 0 keeps what AddDevice gave it, which
// failingCallAndCaps relies on to answer normally.
void BuildCard(VirtualSoundCard& card) {
  card.AddDevice("First", 0xFFFFF);
  card.AddDevice("Second", 0xFFFFF);
  card.mixer.devices[kMixer].model =
      VirtualMixer::WaveInMixer({{"Mic", 2, 0, 100, 40}, {"Line In", 1, 0, 0, 0, false}});
}

// Zero-fills the record and sets cbStruct, which the service checks: refused row 0 changes only
// cbStruct and is turned away with MMSYSERR_INVALPARAM.
MIXERLINEA LineQuery() {
  MIXERLINEA line{};
  line.cbStruct = sizeof line;
  return line;
}
}  // namespace

class VirtualMixerService : public QObject {
  Q_OBJECT
 private slots:
  // With no driver installed there are no mixers, and even index 0 is refused as MMSYSERR_NODRIVER
  // rather than as a bad device id.
  void withoutDriver() {
    InstallMixerDriver(nullptr);
    QCOMPARE(mixerGetNumDevs(), 0u);
    MIXERLINEA line = LineQuery();
    QCOMPARE(mixerGetLineInfoA(0, &line, MIXER_GETLINEINFOF_COMPONENTTYPE), MMSYSERR_NODRIVER);
  }

  // The wave-in destination is found by component type; its two connections are Mic and Line In,
  // its one control is the selector, and its target device id equals the mixer's own index.
  void lines() {
    VirtualSoundCard card;
    BuildCard(card);
    MIXERLINEA destination = LineQuery();
    destination.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
    QCOMPARE(mixerGetLineInfoA(kMixer, &destination, MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_COMPONENTTYPE),
             MMSYSERR_NOERROR);
    QCOMPARE(destination.dwDestination, 0u);
    QCOMPARE(destination.cChannels, 2u);
    QCOMPARE(destination.cConnections, 2u);
    QCOMPARE(destination.cControls, 1u);
    QCOMPARE(destination.fdwLine & MIXERLINE_LINEF_SOURCE, 0u);
    QCOMPARE(destination.Target.dwType, MIXERLINE_TARGETTYPE_WAVEIN);
    QCOMPARE(destination.Target.dwDeviceID, kMixer);

    // A source is addressed by destination and source index; index 1 is Line In, the second input
    // given to WaveInMixer.
    MIXERLINEA lineIn = LineQuery();
    lineIn.dwDestination = 0;
    lineIn.dwSource = 1;
    QCOMPARE(mixerGetLineInfoA(kMixer, &lineIn, MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_SOURCE), MMSYSERR_NOERROR);
    QCOMPARE(QString(lineIn.szName), QString("Line In"));
    QCOMPARE(lineIn.dwSource, 1u);
    QCOMPARE(lineIn.cChannels, 1u);
    QCOMPARE(lineIn.cControls, 0u);
    QVERIFY(lineIn.fdwLine & MIXERLINE_LINEF_SOURCE);
    // Each line has its own ID, so the destination and its sources can't be confused in later
    // queries by dwLineID.
    QVERIFY(lineIn.dwLineID != destination.dwLineID);
  }

  void controlsAndValues() {
    VirtualSoundCard card;
    BuildCard(card);
    MIXERCONTROLA selector{};
    MIXERLINECONTROLSA query{};
    query.cbStruct = sizeof query;
    query.dwLineID = 0;  // the destination
    query.cControls = 1;
    query.cbmxctrl = sizeof selector;
    query.pamxctrl = &selector;
    // With MIXER_GETLINECONTROLSF_ALL, cControls must equal the line's control count; refused row
    // 4 asks for 2 on this line and is turned away.
    QCOMPARE(mixerGetLineControlsA(kMixer, &query, MIXER_GETLINECONTROLSF_ALL), MMSYSERR_NOERROR);
    QCOMPARE(selector.dwControlID, kSelector);
    QCOMPARE(selector.dwControlType, MIXERCONTROL_CONTROLTYPE_MUX);
    // The multiplexer has one item per source, so 2 here.
    QCOMPARE(selector.cMultipleItems, 2u);

    MIXERCONTROLDETAILS_LISTTEXTA names[2]{};
    // The fields are, in order, cbStruct, control ID, cChannels, cMultipleItems, cbDetails and
    // paDetails; one channel with two items asks for one name per item.
    MIXERCONTROLDETAILS details{sizeof details, kSelector, 1, 2, sizeof names[0], names};
    QCOMPARE(mixerGetControlDetailsA(kMixer, &details, MIXER_GETCONTROLDETAILSF_LISTTEXT), MMSYSERR_NOERROR);
    QCOMPARE(QString(names[1].szName), QString("Line In"));

    // One value for every channel of the line: both channels of each item.
    MIXERCONTROLDETAILS_BOOLEAN on[4]{};
    // Two channels times two items gives four booleans; reading back {1, 1, 0, 0} means Mic's two
    // entries are on and Line In's are off.
    details = {sizeof details, kSelector, 2, 2, sizeof on[0], on};
    QCOMPARE(mixerGetControlDetailsA(kMixer, &details, MIXER_GETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
    QCOMPARE(QList<LONG>({on[0].fValue, on[1].fValue, on[2].fValue, on[3].fValue}), QList<LONG>({1, 1, 0, 0}));

    // One value given for a line of two channels sets both.
    MIXERCONTROLDETAILS_UNSIGNED volume{70};
    // The fader has no items, so cMultipleItems is 0; 70 lies inside Mic's 0..100 range.
    details = {sizeof details, kMicFader, 1, 0, sizeof volume, &volume};
    QCOMPARE(mixerSetControlDetails(kMixer, &details, MIXER_SETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
    QCOMPARE(card.mixer.devices[kMixer].Fader(0).values, (std::vector<LONG>{70, 70}));
  }

  // Requests the mixer refuses, each with its reason, and nothing changes.
  void refused_data() {
    QTest::addColumn<int>("request");
    QTest::addColumn<uint>("code");
    // Each row's request number is the switch case that refused() runs, so rows and cases must
    // stay in the same order.
    int n = 0;
    QTest::newRow("line record too small") << n++ << MMSYSERR_INVALPARAM;
    QTest::newRow("object not a mixer id") << n++ << MMSYSERR_INVALFLAG;
    QTest::newRow("source beyond the lines") << n++ << MIXERR_INVALLINE;
    QTest::newRow("no line of that type") << n++ << MIXERR_INVALLINE;
    QTest::newRow("all controls, wrong count") << n++ << MMSYSERR_INVALPARAM;
    QTest::newRow("control type not on the line") << n++ << MIXERR_INVALCONTROL;
    QTest::newRow("controls of an unknown line") << n++ << MIXERR_INVALLINE;
    QTest::newRow("unknown control") << n++ << MIXERR_INVALCONTROL;
    QTest::newRow("three channels on a stereo line") << n++ << MMSYSERR_INVALPARAM;
    QTest::newRow("wrong item count") << n++ << MMSYSERR_INVALPARAM;
    QTest::newRow("names into entries too small") << n++ << MMSYSERR_INVALPARAM;
    QTest::newRow("names of a fader") << n++ << MMSYSERR_INVALPARAM;
    QTest::newRow("volume above the maximum") << n++ << MIXERR_INVALVALUE;
    QTest::newRow("two inputs on a multiplexer") << n++ << MIXERR_INVALVALUE;
    QTest::newRow("no input on a multiplexer") << n++ << MIXERR_INVALVALUE;
  }
  void refused() {
    QFETCH(int, request);
    QFETCH(uint, code);
    VirtualSoundCard card;
    BuildCard(card);
    // A copy taken before the request, so that the checks at the end catch any change, even a
    // partial one.
    const MixerModel before = card.mixer.devices[kMixer].model;
    MIXERLINEA line = LineQuery();
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
    MIXERCONTROLA controls[2]{};
    // controls holds two entries, so row 4's count of 2 fits in memory and is refused for the
    // count alone.
    MIXERLINECONTROLSA query{sizeof query, 0, {0}, 1, sizeof controls[0], controls};
    MIXERCONTROLDETAILS_LISTTEXTA names[4]{};
    MIXERCONTROLDETAILS_BOOLEAN on[4]{};
    // Each entry is 101, one above Mic's maximum of 100, for row 12.
    MIXERCONTROLDETAILS_UNSIGNED volume[2]{{101}, {101}};
    // By default, one channel and two items of the selector, with every boolean off: row 14 writes
    // exactly that, choosing no input.
    MIXERCONTROLDETAILS details{sizeof details, kSelector, 1, 2, sizeof on[0], on};
    const auto lineInfo = [&](DWORD flags) { return mixerGetLineInfoA(kMixer, &line, flags); };
    const auto lineControls = [&](DWORD flags) { return mixerGetLineControlsA(kMixer, &query, flags); };
    const auto readDetails = [&](DWORD flags) { return mixerGetControlDetailsA(kMixer, &details, flags); };
    const auto writeDetails = [&] { return mixerSetControlDetails(kMixer, &details, MIXER_SETCONTROLDETAILSF_VALUE); };
    const DWORD byType = MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_COMPONENTTYPE;
    MMRESULT result = MMSYSERR_NOERROR;
    switch (request) {
      case 0: line.cbStruct = 168; result = lineInfo(byType); break;
      case 1: result = lineInfo(0x10000000 | MIXER_GETLINEINFOF_COMPONENTTYPE); break;
      // Sources are numbered 0 and 1, so 2 is past the end.
      case 2: line.dwSource = 2; result = lineInfo(MIXER_GETLINEINFOF_SOURCE); break;
      // The mixer has a wave-in destination only.
      case 3: line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS; result = lineInfo(byType); break;
      case 4: query.cControls = 2; result = lineControls(MIXER_GETLINECONTROLSF_ALL); break;
      case 5:
        query.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
        result = lineControls(MIXER_GETLINECONTROLSF_ONEBYTYPE);
        break;
      case 6: query.dwLineID = 0x30000; result = lineControls(MIXER_GETLINECONTROLSF_ALL); break;
      case 7: details.dwControlID = 2; result = readDetails(MIXER_GETCONTROLDETAILSF_VALUE); break;
      // The destination carries two channels, so three is one too many.
      case 8: details.cChannels = 3; result = readDetails(MIXER_GETCONTROLDETAILSF_VALUE); break;
      case 9: details.cMultipleItems = 3; result = readDetails(MIXER_GETCONTROLDETAILSF_VALUE); break;
      // cbDetails still holds the size of a boolean entry, smaller than a list-text entry.
      case 10: details.paDetails = names; result = readDetails(MIXER_GETCONTROLDETAILSF_LISTTEXT); break;
      case 11:
        // A fader has no items to name.
        details = {sizeof details, kMicFader, 1, 0, sizeof names[0], names};
        result = readDetails(MIXER_GETCONTROLDETAILSF_LISTTEXT);
        break;
      case 12:
        details = {sizeof details, kMicFader, 2, 0, sizeof volume[0], volume};
        result = writeDetails();
        break;
      // Two items on within one channel, where a multiplexer takes exactly one.
      case 13: on[0].fValue = on[1].fValue = 1; result = writeDetails(); break;
      case 14: result = writeDetails(); break;
    }
    QCOMPARE(result, code);
    // No request reached the virtual device as a write.
    QVERIFY(card.mixer.devices[kMixer].writes.empty());
    // sources[0].controls[0] is Mic's fader, the same control Fader(0) reads; the destination's
    // controls[0] is the selector.
    QCOMPARE(card.mixer.devices[kMixer].Fader(0).values, before.destinations[0].sources[0].controls[0].values);
    QCOMPARE(card.mixer.devices[kMixer].Selector().values, before.destinations[0].line.controls[0].values);
  }

  void failingCallAndCaps() {
    VirtualSoundCard card;
    BuildCard(card);
    // The failure is set on mixer 1 only, and only for line queries; mixer 0 still answers them.
    card.mixer.devices[kMixer].failingCalls.insert(VirtualMixer::Call::GetLineInfo);
    MIXERLINEA line = LineQuery();
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
    QCOMPARE(mixerGetLineInfoA(kMixer, &line, MIXER_GETLINEINFOF_COMPONENTTYPE), MMSYSERR_ERROR);
    QCOMPARE(mixerGetLineInfoA(0, &line, MIXER_GETLINEINFOF_COMPONENTTYPE), MMSYSERR_NOERROR);
    // A caps failure on mixer 0 leaves mixer 1's caps intact, with its name "Second" from
    // BuildCard.
    card.mixer.devices[0].capsFail = true;
    MIXERCAPSA caps{};
    QCOMPARE(mixerGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_ERROR);
    QCOMPARE(mixerGetDevCapsA(kMixer, &caps, sizeof caps), MMSYSERR_NOERROR);
    QCOMPARE(QString(caps.szPname), QString("Second"));
  }
};

QTEST_MAIN(VirtualMixerService)
#include "tst_virtual_mixer.moc"
