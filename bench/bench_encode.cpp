// The encoder job's overhead: converting one WAV file through EncodeToMp3 (child process, pipe,
// reader thread, progress dialog) against running lame directly on the same file, measured side
// by side in one run. Prints the ratio of the medians; 1.0 means the job costs nothing extra.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/lame_options.h"
#include "forms/encode_to_mp3.h"
#include "toolkit/application.h"

namespace {
double MedianSeconds(int runs, const std::function<bool()>& work) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    if (!work()) return -1;
    seconds.push_back(timer.nsecsElapsed() / 1e9);
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir folder;
  const QString wav = folder.filePath("take.wav");
  const QString mp3 = folder.filePath("take.mp3");
  // Noise keeps the encoder busy the way speech and music do; a pure tone encodes too fast.
  if (QProcess::execute("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "60", "pinknoise",
                                "vol", "0.5"}) != 0) {
    std::fprintf(stderr, "sox could not make the test file\n");
    return 1;
  }
  const std::string options = BuildLameOptions(128, 1, 2);
  const int runs = 5;
  // The peer gets the same option words and its progress is read from a pipe, as the job does.
  const QStringList words = QString::fromStdString(options).split(' ', Qt::SkipEmptyParts) + QStringList{wav, mp3};
  const double direct = MedianSeconds(runs, [&] {
    QProcess lame;
    lame.setProcessChannelMode(QProcess::MergedChannels);
    lame.start(ORVELLIS_LAME_EXECUTABLE, words);
    return lame.waitForFinished(-1) && lame.exitStatus() == QProcess::NormalExit && lame.exitCode() == 0;
  });
  const double job = MedianSeconds(runs, [&] { return EncodeToMp3(wav.toStdString(), mp3.toStdString(), options); });
  if (direct <= 0 || job <= 0) {
    std::fprintf(stderr, "an encoding failed\n");
    return 1;
  }
  std::printf("60 s stereo WAV to MP3, median of %d runs\n", runs);
  std::printf("lame directly:  %.3f s\n", direct);
  std::printf("encoder job:    %.3f s\n", job);
  std::printf("ratio job/lame: %.2f\n", job / direct);
  return 0;
}
