#pragma once
// Helpers for the tests on the test sound server: play a tone into its sink, record the sink's
// monitor, and look at what a recording holds.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <cmath>
#include <span>
#include <vector>

#include "support/pactl.h"

// The first channel of interleaved PCM (8-bit unsigned or 16-bit signed little-endian) around 0.
inline std::vector<double> FirstChannel(const QByteArray& pcm, int channels, int bits) {
  const int frameBytes = channels * bits / 8;
  std::vector<double> samples;
  for (qsizetype at = 0; at + frameBytes <= pcm.size(); at += frameBytes) {
    const auto* frame = reinterpret_cast<const uint8_t*>(pcm.constData() + at);
    samples.push_back(bits == 8 ? (frame[0] - 128) / 128.0 : static_cast<int16_t>(frame[0] | frame[1] << 8) / 32768.0);
  }
  return samples;
}

// Power of one frequency (Goertzel), per sample.
inline double PowerAt(std::span<const double> samples, int rate, double frequency) {
  const double coefficient = 2 * std::cos(2 * M_PI * frequency / rate);
  double previous = 0, beforePrevious = 0;
  for (double sample : samples) {
    const double current = sample + coefficient * previous - beforePrevious;
    beforePrevious = previous;
    previous = current;
  }
  const double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
  return samples.empty() ? 0 : power / (double(samples.size()) * double(samples.size()));
}

// Power of one frequency averaged over 50 ms windows, so that a jump of phase where two parts
// of a recording meet does not cancel it out.
inline double WindowedPowerAt(const std::vector<double>& samples, int rate, double frequency) {
  const size_t window = static_cast<size_t>(rate) / 20;
  double sum = 0;
  size_t windows = 0;
  for (size_t at = 0; at + window <= samples.size(); at += window, ++windows)
    sum += PowerAt(std::span(samples).subspan(at, window), rate, frequency);
  return windows ? sum / double(windows) : 0;
}

// The samples without the stretches of silence longer than 5 ms.
inline std::vector<double> Sounding(const std::vector<double>& samples, int rate) {
  const size_t shortest = static_cast<size_t>(rate) / 200;
  std::vector<double> sounding, quiet;
  for (double sample : samples) {
    if (std::abs(sample) < 0.02) {
      quiet.push_back(sample);
      continue;
    }
    if (quiet.size() < shortest) sounding.insert(sounding.end(), quiet.begin(), quiet.end());
    quiet.clear();
    sounding.push_back(sample);
  }
  return sounding;
}

// Rising zero crossings per second over the sounding part.
inline double DominantFrequency(const std::vector<double>& samples, int rate) {
  const std::vector<double> sounding = Sounding(samples, rate);
  int crossings = 0;
  for (size_t i = 1; i < sounding.size(); ++i) crossings += sounding[i - 1] < 0 && sounding[i] >= 0;
  return sounding.empty() ? 0 : crossings * double(rate) / double(sounding.size());
}

// The longest stretch where every sample stays within a whisper of silence: where it starts and
// how long it lasts, in seconds.
struct SilentStretch {
  double start = 0;
  double seconds = 0;
};
inline SilentStretch LongestSilentStretch(const std::vector<double>& samples, int rate) {
  size_t longest = 0, longestEnd = 0, run = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    run = std::abs(samples[i]) < 0.02 ? run + 1 : 0;
    if (run > longest) longest = run, longestEnd = i + 1;
  }
  return {double(longestEnd - longest) / rate, double(longest) / rate};
}
inline double LongestSilence(const std::vector<double>& samples, int rate) {
  return LongestSilentStretch(samples, rate).seconds;
}

inline QString Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(60000);
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A tone file made by sox, at 44.1 kHz 16-bit stereo.
inline void MakeTone(const QString& path, double seconds, int frequency) {
  Run("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", QString::number(seconds), "sine",
              QString::number(frequency), "vol", "0.5"});
}

// How far ahead of the time a sink has rendered its sound, as the server tells its latency; 0
// when it does not tell.
inline int RenderedAheadMs(const QString& sink) {
  QString sinks;
  if (!Pactl({"list", "sinks"}, &sinks)) return 0;
  const qsizetype at = sinks.indexOf("Name: " + sink + "\n");
  const auto latency = QRegularExpression(R"(\n\s*Latency: (\d+) usec)").match(sinks, at);
  return at >= 0 && latency.hasMatch() ? latency.captured(1).toInt() / 1000 : 0;
}

// Plays a file into one of the test server's sinks until stopped or done.
class SinkPlayer {
 public:
  explicit SinkPlayer(const QString& file, const QString& sink = "orvellis_null") {
    process_.start("paplay", {"--device=" + sink, "--latency-msec=20", file});
    process_.waitForStarted();
    // A busy machine can take a while to connect it: the tone is only there once its stream is.
    const QString ownStream = QString("application.process.id = \"%1\"").arg(process_.processId());
    QString streams;
    QDeadlineTimer patience(5000);
    while (!(Pactl({"list", "sink-inputs"}, &streams) && streams.contains(ownStream)) && !patience.hasExpired())
      QTest::qWait(20);
    // A PulseAudio output that nothing asked for less had rendered two seconds ahead: it plays
    // the tone only once that has run out (and a take of its sound until then lacks that time).
    while (RenderedAheadMs(sink) > 100 && !patience.hasExpired()) QTest::qWait(20);
  }
  ~SinkPlayer() { Stop(); }
  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished();
  }

 private:
  QProcess process_;
};

