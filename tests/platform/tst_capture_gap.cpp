// Sound lost without an error, found from what a stream delivers and when: reads as sound servers
// give them, with and without a stall of the whole program, and what the loss record then holds.
#include <QtTest>

#include "platform/capture_gap.h"

namespace {
constexpr unsigned kFramesPerMs = 2;  // one byte a frame: a lost millisecond is 2 bytes

// Feeds the steps of a script to a gap finder over a queue. A step "T/S" is a read T ms after the
// one before that brings S ms of sound; "T/S*N" is N such reads; "stop" is the stream stopping.
CaptureLoss Feed(const QString& script) {
  CaptureQueue queue(nullptr, 0, SIZE_MAX);
  CaptureGap gap(kFramesPerMs * 1000, 1);
  CaptureGap::Clock::time_point now{};
  uint64_t frames = 0;
  for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
    if (step == "stop") {
      gap.Interrupted(queue);
      continue;
    }
    const QStringList parts = step.split('*');
    const QStringList read = parts[0].split('/');
    const int times = parts.size() > 1 ? parts[1].toInt() : 1;
    for (int i = 0; i < times; ++i) {
      now += std::chrono::milliseconds(read[0].toInt());
      const auto delivered = static_cast<uint64_t>(read[1].toDouble() * kFramesPerMs);
      const std::vector<uint8_t> sound(delivered);
      queue.Deliver(sound.data(), sound.size());
      frames += delivered;
      gap.Received(frames, now, queue);
    }
  }
  return queue.Loss();
}
}  // namespace

class CaptureGapTest : public QObject {
  Q_OBJECT
 private slots:
  void loss_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("lostMs");
    QTest::addColumn<int>("places");
    QTest::addColumn<int>("firstAtMs");  // of the take before the first gap
    QTest::newRow("steady reads") << "100/100*600" << 0 << 0 << 0;
    QTest::newRow("reads that come in blocks") << "100/140 100/60 100/0 100/200 100/100*300" << 0 << 0 << 0;
    QTest::newRow("a server slow to hand sound over, then all at once")
        << "100/100*20 100/0*20 100/2100 100/100*20" << 0 << 0 << 0;
    QTest::newRow("a card half a percent slower than the system, for an hour") << "100/99.5*36000" << 0 << 0 << 0;
    QTest::newRow("a stall the server bridged, its burst in pieces")
        << "100/100*20 30000/500 100/8000*3 100/5900 100/100*20" << 0 << 0 << 0;
    QTest::newRow("a stall longer than the server keeps, its burst in pieces")
        << "100/100*20 30000/600 100/8000*3 100/100*20" << 5700 << 1 << 2000 + 600 + 24000;
    QTest::newRow("a stall where the server kept nothing") << "100/100*20 30000/300 100/100*20" << 29700 << 1 << 2300;
    QTest::newRow("stopped as the burst comes in") << "100/100*20 30000/600 100/8000 stop" << 21500 << 1 << 10600;
    QTest::newRow("two stalls, two places")
        << "100/100*20 5000/0 100/100*20 8000/0 100/100*20" << 5000 + 8000 << 2 << 2000;
    QTest::newRow("a second stall while the first settles")
        << "100/100*20 5000/0 100/100*5 8000/0 100/100*20" << 5000 + 8000 << 2 << 2000;
    QTest::newRow("a restart between two reads is no loss") << "100/100*20 stop 5000/100 100/100*20" << 0 << 0 << 0;
  }
  void loss() {
    QFETCH(QString, script);
    QFETCH(int, lostMs);
    QFETCH(int, places);
    QFETCH(int, firstAtMs);
    const CaptureLoss loss = Feed(script);
    // A gap is measured between reads a tenth of a second apart: within a block of sound.
    QVERIFY2(std::abs(static_cast<int64_t>(loss.bytes / kFramesPerMs) - lostMs) <= 100,
             qPrintable(QString("%1 ms lost").arg(loss.bytes / kFramesPerMs)));
    QCOMPARE(loss.times, uint32_t(places));
    QCOMPARE(loss.firstAtByte / kFramesPerMs, uint64_t(firstAtMs));
  }
};

QTEST_GUILESS_MAIN(CaptureGapTest)
#include "tst_capture_gap.moc"
