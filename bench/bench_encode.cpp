// The encoder job's overhead: converting a WAV file through EncodeToMp3 (child process, pipe,
// reader thread, progress dialog) against running lame directly on the same file with the same
// options, its progress read from a pipe as the job does. Interleaved rounds (lame, job, lame,
// job, ...); prints the median ratio job/lame and its spread. 1.00 means the job costs nothing.
//   bench_encode FILE.wav [ROUNDS]
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/lame_options.h"
#include "forms/encode_to_mp3.h"
#include "rounds.h"
#include "toolkit/application.h"

namespace {
// Seconds the work took, or -1 when it failed.
double Seconds(const std::function<bool()>& work) {
  QElapsedTimer timer;
  timer.start();
  return work() ? timer.nsecsElapsed() / 1e9 : -1;
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2 || !QFileInfo(argv[1]).isFile()) {
    std::fprintf(stderr, "usage: %s FILE.wav [ROUNDS]\n", argv[0]);
    return 2;
  }
  const QString wav = QFileInfo(argv[1]).absoluteFilePath();
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  QTemporaryDir folder;
  const QString mp3 = folder.filePath("take.mp3");
  const std::string options = BuildLameOptions(128, 1, 2);
  const QStringList words = QString::fromStdString(options).split(' ', Qt::SkipEmptyParts) + QStringList{wav, mp3};
  const auto lame = [&] {
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    encoder.start(ORVELLIS_LAME_EXECUTABLE, words);
    return encoder.waitForFinished(-1) && encoder.exitStatus() == QProcess::NormalExit && encoder.exitCode() == 0;
  };
  const auto job = [&] { return EncodeToMp3(wav.toStdString(), mp3.toStdString(), options); };
  std::printf("%s to MP3 (%s), %d interleaved rounds; load before: %s\n", qPrintable(QFileInfo(wav).fileName()),
              options.c_str(), rounds, LoadAverage().c_str());
  std::vector<double> direct, throughJob;
  for (int round = 0; round < rounds; ++round) {
    direct.push_back(Seconds(lame));
    throughJob.push_back(Seconds(job));
    if (direct.back() <= 0 || throughJob.back() <= 0) {
      std::fprintf(stderr, "an encoding failed\n");
      return 1;
    }
    std::printf("  round %d: lame %.3f s, job %.3f s\n", round + 1, direct.back(), throughJob.back());
    std::fflush(stdout);
  }
  std::printf("lame directly: median %s s\n", SpreadText(SpreadOf(direct), "%.3f").c_str());
  std::printf("encoder job:   median %s s\n", SpreadText(SpreadOf(throughJob), "%.3f").c_str());
  std::printf("ratio job/lame: median %s (target at most 1.02)\n",
              SpreadText(SpreadOf(RoundRatios(throughJob, direct)), "%.3f").c_str());
  std::printf("load after: %s\n", LoadAverage().c_str());
  return 0;
}
