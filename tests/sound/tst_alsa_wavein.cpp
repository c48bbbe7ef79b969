// ctest-labels: pulse threads
// Wave-in on ALSA against the test sound server: what stop and reset hand back, the position,
// closing, format checks, and the samples kept for buffers that come late.
#include <QElapsedTimer>
#include <QtTest>
#include <thread>

#include "sound/alsa_devices.h"
#include "sound/sound_wavein.h"
#include "support/capture_loss.h"
#include "support/sound_check.h"
#include "toolkit/form.h"

namespace {
class BufferWindow : public TForm {
 public:
  std::vector<WAVEHDR*> returned;

 protected:
  void Dispatch(TMessage& message) override {
    if (message.Msg == MM_WIM_DATA) returned.push_back(reinterpret_cast<WAVEHDR*>(message.LParam));
  }
};

struct Buffer {
  explicit Buffer(DWORD size) : data(size) {
    header.lpData = data.data();
    header.dwBufferLength = size;
  }
  std::vector<char> data;
  WAVEHDR header{};
};

WAVEFORMATEX Format(WORD channels, WORD bits, DWORD rate) {
  const WORD align = static_cast<WORD>(channels * bits / 8);
  return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

DWORD PositionMs(SoundWaveIn& waveIn, HWAVEIN handle) {
  MMTIME time{};
  time.wType = TIME_MS;
  waveIn.GetPosition(handle, &time, sizeof time);
  return time.u.ms;
}
}  // namespace

class AlsaWaveInTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    waveIn_ = std::make_unique<SoundWaveIn>(devices_, nullptr);
    QVERIFY(waveIn_->GetNumDevs() >= 1);
  }

  // Stop hands back the partly filled buffer with its bytes and keeps the empty ones; the
  // position holds; reset hands back the rest empty and starts the position again; a closed
  // handle is no handle.
  void stopAndReset() {
    BufferWindow window;
    const WAVEFORMATEX format = Format(2, 16, 44100);
    HWAVEIN handle = nullptr;
    QCOMPARE(waveIn_->Open(&handle, WAVE_MAPPER, &format, window.Handle(), 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    std::vector<std::unique_ptr<Buffer>> buffers;
    for (int i = 0; i < 3; ++i) {
      buffers.push_back(std::make_unique<Buffer>(176400));  // a second each
      QCOMPARE(waveIn_->PrepareHeader(handle, &buffers.back()->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
      QCOMPARE(waveIn_->AddBuffer(handle, &buffers.back()->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(waveIn_->Start(handle), MMSYSERR_NOERROR);
    QTest::qWait(400);
    const qint64 ranMs = clock.elapsed();
    QCOMPARE(waveIn_->Stop(handle), MMSYSERR_NOERROR);
    QCoreApplication::sendPostedEvents();  // the buffer the stop handed back
    QVERIFY2(ranMs < 900, "the machine stalled for longer than the first buffer lasts");
    QCOMPARE(window.returned.size(), size_t(1));
    WAVEHDR* partly = window.returned[0];
    QCOMPARE(partly, &buffers[0]->header);
    QVERIFY(partly->dwFlags & WHDR_DONE);
    // What the card delivered while it ran, less the start-up of the stream.
    const qint64 recordedMs = qint64{partly->dwBytesRecorded} * 1000 / 176400;
    QVERIFY2(recordedMs > ranMs - 150 && recordedMs <= ranMs + 20,
             qPrintable(QString("%1 ms recorded in %2 ms").arg(recordedMs).arg(ranMs)));
    QCOMPARE(partly->dwBytesRecorded % 4, DWORD(0));
    const DWORD held = PositionMs(*waveIn_, handle);
    QCOMPARE(held, partly->dwBytesRecorded / 4 * 1000 / 44100);
    QTest::qWait(300);
    QCOMPARE(PositionMs(*waveIn_, handle), held);
    QCOMPARE(waveIn_->Close(handle), WAVERR_STILLPLAYING);
    QCOMPARE(waveIn_->UnprepareHeader(handle, &buffers[1]->header, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);

    QCOMPARE(waveIn_->Reset(handle), MMSYSERR_NOERROR);
    QCoreApplication::sendPostedEvents();  // the buffers the reset handed back
    QCOMPARE(window.returned, (std::vector<WAVEHDR*>{&buffers[0]->header, &buffers[1]->header, &buffers[2]->header}));
    QCOMPARE(buffers[1]->header.dwBytesRecorded, DWORD(0));
    QCOMPARE(buffers[2]->header.dwBytesRecorded, DWORD(0));
    QCOMPARE(PositionMs(*waveIn_, handle), DWORD(0));
    QCOMPARE(LostBytes(*waveIn_, handle), uint64_t{0});
    QCOMPARE(waveIn_->Close(handle), MMSYSERR_NOERROR);
    QCOMPARE(waveIn_->Close(handle), MMSYSERR_INVALHANDLE);
    QCOMPARE(waveIn_->Start(handle), MMSYSERR_INVALHANDLE);
    QCOMPARE(waveIn_->UnprepareHeader(handle, &buffers[0]->header, sizeof(WAVEHDR)), MMSYSERR_INVALHANDLE);
  }

  // A second with no buffer queued: the buffers added afterwards are filled at once from what
  // the capture thread kept, in order, and nothing is lost.
  void lateBuffersAreFilledFromWhatWasKept() {
    BufferWindow window;
    const WAVEFORMATEX format = Format(1, 8, 11025);
    HWAVEIN handle = nullptr;
    QCOMPARE(waveIn_->Open(&handle, 0, &format, window.Handle(), 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    QCOMPARE(waveIn_->Start(handle), MMSYSERR_NOERROR);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    std::vector<std::unique_ptr<Buffer>> buffers;
    for (int i = 0; i < 2; ++i) {
      buffers.push_back(std::make_unique<Buffer>(4096));
      waveIn_->PrepareHeader(handle, &buffers.back()->header, sizeof(WAVEHDR));
      waveIn_->AddBuffer(handle, &buffers.back()->header, sizeof(WAVEHDR));
      QVERIFY(buffers.back()->header.dwFlags & WHDR_DONE);  // filled during the add itself
    }
    QCoreApplication::sendPostedEvents();
    QCOMPARE(window.returned, (std::vector<WAVEHDR*>{&buffers[0]->header, &buffers[1]->header}));
    QCOMPARE(LostBytes(*waveIn_, handle), uint64_t{0});
    QCOMPARE(waveIn_->Reset(handle), MMSYSERR_NOERROR);
    QCOMPARE(waveIn_->Close(handle), MMSYSERR_NOERROR);
  }

  void openChecks_data() {
    QTest::addColumn<uint>("device");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<uint>("result");
    QTest::newRow("no such device") << 99u << 2 << 16 << CALLBACK_WINDOW << MMSYSERR_BADDEVICEID;
    QTest::newRow("24-bit") << 0u << 2 << 24 << CALLBACK_WINDOW << WAVERR_BADFORMAT;
    QTest::newRow("three channels") << 0u << 3 << 16 << CALLBACK_WINDOW << WAVERR_BADFORMAT;
    QTest::newRow("unknown flag") << 0u << 2 << 16 << (CALLBACK_WINDOW | 0x8u) << MMSYSERR_INVALFLAG;
  }
  void openChecks() {
    QFETCH(uint, device);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(uint, flags);
    QFETCH(uint, result);
    const WAVEFORMATEX format = Format(static_cast<WORD>(channels), static_cast<WORD>(bits), 44100);
    HWAVEIN handle = reinterpret_cast<HWAVEIN>(1);
    QCOMPARE(waveIn_->Open(&handle, device, &format, 0, 0, flags), result);
    QCOMPARE(handle, HWAVEIN{nullptr});
  }

 private:
  // ALSA's default device, which the sound server serves.
  CaptureDevices devices_{{{"default", AlsaCaptureDevice("Default capture device", "default", "default", 0xFFFFF)}}};
  std::unique_ptr<SoundWaveIn> waveIn_;
};

QTEST_MAIN(AlsaWaveInTest)
#include "tst_alsa_wavein.moc"
