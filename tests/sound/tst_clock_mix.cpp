// The mix of two sounds on clocks of their own, fed with simulated clocks for two hours: the
// sides stay within 20 ms of each other throughout, and neither runs dry, overflows or loses a
// frame, whether the clocks are 0.1 % or 0.5 % apart or one of them jumps; a tone keeps its phase
// while the pace wanders about the mix's own; a mix late beyond what the sides hold leaves no gap
// in either, and a burst is cut only beyond what the mix holds back; full scale on both sides
// saturates.
#include <QtTest>
#include <cmath>
#include <functional>
#include <tuple>
#include <utility>

#include "sound/clock_mix.h"
#include "sound/held_mix.h"

namespace {
constexpr double kRate = 8000;  // low, so that two hours resample in seconds
constexpr double kMark = 0.2;
constexpr double kFragment = 0.1;  // each side's server hands on a tenth of a second at a time

// A simulated side: its clock runs at the given speed (1: the mix's own); the time it has
// reached, at mix time t, may jump.
struct SimulatedSide {
  std::function<double(double t)> clock;  // the side's own time at the mix's time t
  std::function<float(uint64_t frame)> sound = [](uint64_t) { return 0.1f; };
  double sent = 0;                         // side time handed on so far
};

struct Run {
  double worstApart = 0;       // seconds, once both had started
  double worstApartSettled = 0;  // the same, but for the minute after the clock's jump
  bool ranDry = false;
  uint64_t dropped = 0;
  bool allAccountedFor = true;
};

constexpr double kJumpAt = 1800;

// A time at which the program stood still, seconds long: nothing arrives meanwhile, and what the
// servers kept comes the moment it ends.
struct Stall {
  double at = 0;
  double seconds = 0;
};

// The mix's time at which a side's clock shows sideTime.
double MixTimeAt(const SimulatedSide& side, double sideTime) {
  double low = 0, high = sideTime * 2 + 1;
  for (int step = 0; step < 60; ++step) {
    const double middle = (low + high) / 2;
    (side.clock(middle) < sideTime ? low : high) = middle;
  }
  return high;
}

// Each side's fragments arrive the moment its clock has sampled them; at every arrival the mix
// first takes what is due, as the recorder does. The mix itself goes to mixed, when asked for.
Run Simulate(SimulatedSide a, SimulatedSide b, double seconds, std::vector<float>* mixed = nullptr, Stall stall = {}) {
  ClockedSide sideA(1, kRate, kMark), sideB(1, kRate, kMark);
  HeldMix held(1, kRate, {&sideA, &sideB});
  SimulatedSide* sims[2] = {&a, &b};
  ClockedSide* sides[2] = {&sideA, &sideB};
  double arrives[2] = {MixTimeAt(a, kFragment), MixTimeAt(b, kFragment)};
  std::vector<float> fragment, mix;
  uint64_t produced = 0;
  double measured = 0;
  Run run;
  bool started[2] = {false, false};
  for (;;) {
    const int s = arrives[0] <= arrives[1] ? 0 : 1;
    double t = arrives[s];
    if (t >= seconds) break;
    if (t > stall.at && t < stall.at + stall.seconds) t = stall.at + stall.seconds;
    const auto due = static_cast<uint64_t>(t * kRate) - produced;
    held.Mix(due, HeldMix::Clock::time_point{} + std::chrono::duration_cast<HeldMix::Clock::duration>(
                                                      std::chrono::duration<double>(t)),
             mix);
    for (int side = 0; side < 2; ++side) {
      if (started[side] && !sides[side]->Ready()) run.ranDry = true;
      if (sides[side]->Ready()) started[side] = true;
    }
    produced += mix.size();
    if (mixed) mixed->insert(mixed->end(), mix.begin(), mix.end());
    const auto first = static_cast<uint64_t>(std::llround(sims[s]->sent * kRate));
    const auto frames = static_cast<size_t>(std::llround((sims[s]->sent + kFragment) * kRate)) - first;
    fragment.resize(frames);
    for (size_t k = 0; k < frames; ++k) fragment[k] = sims[s]->sound(first + k);
    sides[s]->Add(fragment.data(), frames, static_cast<double>(due - mix.size()) / kRate);
    sims[s]->sent += kFragment;
    arrives[s] = MixTimeAt(*sims[s], sims[s]->sent + kFragment);
    // Once a second: how long ago, by the mix's time, each side sampled what it gives out now;
    // not while the mix holds back, when what they gave is not in it yet.
    if (!started[0] || !started[1] || t < measured + 1 || mix.size() < due) continue;
    measured = t;
    double delay[2];
    for (int side = 0; side < 2; ++side) delay[side] = t - MixTimeAt(*sims[side], sides[side]->GivenFrames() / kRate);
    const double apart = std::abs(delay[0] - delay[1]);
    run.worstApart = std::max(run.worstApart, apart);
    if (t < kJumpAt || t > kJumpAt + 60) run.worstApartSettled = std::max(run.worstApartSettled, apart);
  }
  for (ClockedSide* side : sides) {
    run.dropped += side->DroppedFrames();
    const auto queued = static_cast<uint64_t>(std::llround(side->QueuedSeconds() * kRate));
    if (std::abs(side->GivenFrames() + double(queued) - double(side->ReceivedFrames())) > 1) run.allAccountedFor = false;
  }
  return run;
}

SimulatedSide Steady(double speed) {
  return {[speed](double t) { return t * speed; }};
}
}  // namespace

class ClockMix : public QObject {
  Q_OBJECT
 private slots:
  void sidesStayTogether_data() {
    QTest::addColumn<double>("speedA");
    QTest::addColumn<double>("speedB");
    QTest::newRow("0.1 % apart") << 1.0005 << 0.9995;
    QTest::newRow("0.5 % apart") << 1.0025 << 0.9975;
    QTest::newRow("one on the mix's clock, one 0.5 % slow") << 1.0 << 0.995;
  }
  void sidesStayTogether() {
    QFETCH(double, speedA);
    QFETCH(double, speedB);
    const Run run = Simulate(Steady(speedA), Steady(speedB), 2 * 3600);
    QVERIFY2(run.worstApart < 0.020, qPrintable(QString("%1 ms apart").arg(run.worstApart * 1000)));
    qInfo("%.1f ms apart at worst", run.worstApart * 1000);
    QVERIFY(!run.ranDry);
    QCOMPARE(run.dropped, uint64_t{0});
    QVERIFY(run.allAccountedFor);
  }

  // A clock that changes its pace now and then, and one whose time jumps ahead by 80 ms (a side
  // whose server sends a burst): the sides are apart by the jump for less than a minute only.
  void jumpingClock() {
    SimulatedSide changing{[](double t) {
      // 0.3 % fast for twenty minutes, then 0.3 % slow, and so on.
      constexpr double kPeriod = 1200;
      const auto periods = static_cast<int>(t / kPeriod);
      const auto speed = [](int period) { return period % 2 == 0 ? 1.003 : 0.997; };
      double time = 0;
      for (int period = 0; period < periods; ++period) time += kPeriod * speed(period);
      return time + (t - periods * kPeriod) * speed(periods);
    }};
    SimulatedSide jumping{[](double t) { return t * 0.999 + (t > kJumpAt ? 0.08 : 0.0); }};
    const Run run = Simulate(changing, jumping, 2 * 3600);
    QVERIFY(!run.ranDry);
    QCOMPARE(run.dropped, uint64_t{0});
    QVERIFY(run.allAccountedFor);
    QVERIFY2(run.worstApart < 0.1, qPrintable(QString("%1 ms apart").arg(run.worstApart * 1000)));
    QVERIFY2(run.worstApartSettled < 0.020, qPrintable(QString("%1 ms apart").arg(run.worstApartSettled * 1000)));
    qInfo("%.1f ms apart at worst, %.1f ms but for the jump", run.worstApart * 1000, run.worstApartSettled * 1000);
  }

  // A tone through a side whose clock runs now a little fast, now a little slow, so that its
  // pace crosses the mix's again and again: the tone runs on without a click. The notch
  // x[n+1] + x[n-1] - 2 cos(w) x[n] leaves of a pure tone only what its pitch bends (about a
  // hundredth of its level at the 1 % the loop allows); a jump of its phase by a fraction of a
  // frame leaves far more.
  void toneKeepsItsPhase() {
    constexpr double kLevel = 0.5;
    const double w = 2 * M_PI * 1000 / kRate;
    SimulatedSide wandering{[](double t) { return t + 0.0005 * std::sin(2 * M_PI * t / 20) * 20 / (2 * M_PI); },
                            [w](uint64_t frame) { return float(kLevel * std::sin(w * double(frame))); }};
    SimulatedSide silent = Steady(1);
    silent.sound = [](uint64_t) { return 0.0f; };
    std::vector<float> mixed;
    const Run run = Simulate(wandering, silent, 120, &mixed);
    QVERIFY(!run.ranDry);
    size_t first = 0;
    while (first < mixed.size() && mixed[first] == 0) ++first;
    QVERIFY(mixed.size() > first + 100 * kRate);
    double worst = 0;
    size_t at = 0;
    // The resampler's own filter fills for its first frames.
    for (size_t n = first + 64; n + 1 < mixed.size(); ++n) {
      const double residual = std::abs(mixed[n + 1] + mixed[n - 1] - 2 * std::cos(w) * mixed[n]);
      if (residual > worst) std::tie(worst, at) = std::pair(residual, n);
    }
    QVERIFY2(worst < 0.05 * kLevel,
             qPrintable(QString("%1 of the level at %2 s").arg(worst / kLevel).arg(double(at) / kRate)));
    qInfo("the notch leaves %.4f of the level at worst", worst / kLevel);
  }

  // The mix comes later than the sides hold, while their servers keep what was sampled: its
  // thread late, the whole program stopped. Both sides go on in it without a gap: it is their
  // sum all through, and nothing is dropped.
  void lateMixLeavesNoGap_data() {
    QTest::addColumn<double>("late");
    QTest::newRow("the mix's thread 0.3 s late") << 0.3;
    QTest::newRow("the program stopped for 2 s") << 2.0;
  }
  void lateMixLeavesNoGap() {
    QFETCH(double, late);
    SimulatedSide a = Steady(1.0005), b = Steady(0.9995);
    a.sound = [](uint64_t) { return 0.1f; };
    b.sound = [](uint64_t) { return 0.2f; };
    std::vector<float> mixed;
    const Run run = Simulate(a, b, 40, &mixed, {20, late});
    QCOMPARE(run.dropped, uint64_t{0});
    QVERIFY(run.allAccountedFor);
    size_t first = 0;
    while (first < mixed.size() && std::abs(mixed[first] - 0.3f) > 0.01f) ++first;
    QVERIFY(first < 2 * kRate);
    for (size_t n = first; n < mixed.size(); ++n)
      QVERIFY2(std::abs(mixed[n] - 0.3f) < 0.01f,
               qPrintable(QString("%1 at %2 s").arg(mixed[n]).arg(double(n) / kRate)));
    QVERIFY2(run.worstApart < 0.020, qPrintable(QString("%1 ms apart").arg(run.worstApart * 1000)));
  }

  // A side's burst beyond four marks is cut back to its mark, unless the mix holds back that
  // much, which the burst is then for.
  void burstCutBeyondWhatIsHeldBack_data() {
    QTest::addColumn<double>("heldBack");
    QTest::addColumn<double>("cut");
    QTest::newRow("nothing held back") << 0.0 << 1.8;
    QTest::newRow("as much held back") << 1.8 << 0.0;
    QTest::newRow("some held back") << 0.5 << 1.3;
  }
  void burstCutBeyondWhatIsHeldBack() {
    QFETCH(double, heldBack);
    QFETCH(double, cut);
    ClockedSide side(1, kRate, kMark);
    const std::vector<float> burst(static_cast<size_t>(2 * kRate), 0.1f);
    side.Add(burst.data(), burst.size(), heldBack);
    QVERIFY2(std::abs(double(side.DroppedFrames()) / kRate - cut) < 0.01,
             qPrintable(QString("%1 s cut").arg(double(side.DroppedFrames()) / kRate)));
    QVERIFY(side.Ready());
  }

  // Both sides at full scale: the sum stays at full scale instead of wrapping round.
  void fullScaleSaturates_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<float>("sample");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("16 bit, up") << 16 << 2.0f << QByteArray("\xff\x7f", 2);
    QTest::newRow("16 bit, down") << 16 << -2.0f << QByteArray("\x00\x80", 2);
    QTest::newRow("16 bit, within") << 16 << 0.5f << QByteArray("\x00\x40", 2);
    QTest::newRow("8 bit, up") << 8 << 2.0f << QByteArray("\xff", 1);
    QTest::newRow("8 bit, down") << 8 << -2.0f << QByteArray("\x01", 1);
    QTest::newRow("8 bit, silence") << 8 << 0.0f << QByteArray("\x80", 1);
  }
  void fullScaleSaturates() {
    QFETCH(int, bits);
    QFETCH(float, sample);
    QFETCH(QByteArray, written);
    std::vector<uint8_t> out;
    WriteMix({sample}, bits, out);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size())), written);
  }
};

QTEST_APPLESS_MAIN(ClockMix)
#include "tst_clock_mix.moc"
