// An ALSA capture PCM for tests, loaded by ALSA itself as an external plugin, so that the real
// ALSA capture code meets what only hardware otherwise shows. Frame n holds n mod 32768 in every
// channel, so a test can tell which frames reached a file and which were lost. Frames come with
// the wall clock, as from a card, and a reader that falls a buffer behind meets an overrun.
// In its configuration, "overrun_at_ms N" makes the first run overrun N ms in, as a card does when
// the system did not let its reader run in time (the frames until the restart are lost), and
// "unplug_at_ms N" makes the card go N ms in, as one does when it is unplugged, and "fail_at_ms N"
// makes it fail N ms in for good: every read, prepare and start then answers an I/O error, as a
// card does whose sound server has died.
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <string_view>

namespace {
struct CountingSource {
  snd_pcm_ioplug_t io{};
  long overrunAtMs = -1;
  long unplugAtMs = -1;
  long failAtMs = -1;
  int64_t firstStartNs = -1;
  int64_t startNs = 0;        // of the current run
  uint64_t nextFrame = 0;     // number of the next frame handed to the reader
  uint64_t startFrame = 0;    // number of the first frame of the current run
  bool overrunDone = false;
  bool unplugged = false;
  bool failing = false;
};

int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

CountingSource& Source(snd_pcm_ioplug_t* io) { return *static_cast<CountingSource*>(io->private_data); }

uint64_t FramesSince(const CountingSource& source, int64_t ns) {
  return static_cast<uint64_t>((NowNs() - ns) / 1000) * source.io.rate / 1000000;
}

// Whether the event planned atMs after the first start is due now; done marks it as happened.
bool Due(const CountingSource& source, long atMs, bool& done) {
  if (done || atMs < 0 || source.firstStartNs < 0 || NowNs() - source.firstStartNs < int64_t{atMs} * 1000000)
    return false;
  done = true;
  return true;
}

// Once failing, failing for good.
bool Failing(CountingSource& source) {
  Due(source, source.failAtMs, source.failing);
  return source.failing;
}

int Start(snd_pcm_ioplug_t* io) {
  CountingSource& source = Source(io);
  if (Failing(source)) return -EIO;
  source.startNs = NowNs();
  if (source.firstStartNs < 0) source.firstStartNs = source.startNs;
  // The clock ran on while the PCM stood still: those frames are gone.
  source.startFrame = FramesSince(source, source.firstStartNs);
  source.nextFrame = source.startFrame;
  return 0;
}

int Stop(snd_pcm_ioplug_t*) { return 0; }

int Prepare(snd_pcm_ioplug_t* io) { return Failing(Source(io)) ? -EIO : 0; }

snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t* io) {
  CountingSource& source = Source(io);
  if (Failing(source)) return -EIO;
  if (Due(source, source.overrunAtMs, source.overrunDone)) return -EPIPE;
  // The next read finds the PCM disconnected.
  if (Due(source, source.unplugAtMs, source.unplugged)) snd_pcm_ioplug_set_state(io, SND_PCM_STATE_DISCONNECTED);
  const uint64_t produced = FramesSince(source, source.startNs);
  if (produced > io->appl_ptr + io->buffer_size) return -EPIPE;  // not read in time
  return static_cast<snd_pcm_sframes_t>(produced);
}

snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas, snd_pcm_uframes_t offset,
                           snd_pcm_uframes_t size) {
  CountingSource& source = Source(io);
  for (snd_pcm_uframes_t i = 0; i < size; ++i, ++source.nextFrame) {
    for (unsigned channel = 0; channel < io->channels; ++channel) {
      const snd_pcm_channel_area_t& area = areas[channel];
      auto* sample = reinterpret_cast<int16_t*>(static_cast<char*>(area.addr) + (area.first + (offset + i) * area.step) / 8);
      *sample = static_cast<int16_t>(source.nextFrame % 32768);
    }
  }
  return static_cast<snd_pcm_sframes_t>(size);
}

int Close(snd_pcm_ioplug_t* io) {
  CountingSource* source = &Source(io);
  close(io->poll_fd);
  delete source;
  return 0;
}

const snd_pcm_ioplug_callback_t kCallbacks = [] {
  snd_pcm_ioplug_callback_t callbacks{};
  callbacks.start = Start;
  callbacks.stop = Stop;
  callbacks.prepare = Prepare;
  callbacks.pointer = Pointer;
  callbacks.transfer = Transfer;
  callbacks.close = Close;
  return callbacks;
}();

int SetConstraints(snd_pcm_ioplug_t* io) {
  const unsigned access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
  const unsigned formats[] = {SND_PCM_FORMAT_S16_LE};
  int error = 0;
  if ((error = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, access)) < 0 ||
      (error = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 1, formats)) < 0 ||
      (error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 2)) < 0 ||
      (error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 8000, 96000)) < 0 ||
      (error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_BUFFER_BYTES, 4096, 4 * 1024 * 1024)) < 0 ||
      (error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1024 * 1024)) < 0 ||
      (error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 1024)) < 0)
    return error;
  return 0;
}

long ReadInteger(snd_config_t* node) {
  long value = -1;
  snd_config_get_integer(node, &value);
  return value;
}
}  // namespace

extern "C" SND_PCM_PLUGIN_DEFINE_FUNC(orvellis_counting) {
  (void)root;
  if (stream != SND_PCM_STREAM_CAPTURE) return -EINVAL;
  auto* source = new CountingSource;
  snd_config_iterator_t i, next;
  snd_config_for_each(i, next, conf) {
    snd_config_t* node = snd_config_iterator_entry(i);
    const char* id = nullptr;
    if (snd_config_get_id(node, &id) < 0) continue;
    const std::string_view key(id);
    if (key == "overrun_at_ms") source->overrunAtMs = ReadInteger(node);
    if (key == "unplug_at_ms") source->unplugAtMs = ReadInteger(node);
    if (key == "fail_at_ms") source->failAtMs = ReadInteger(node);
  }
  source->io.version = SND_PCM_IOPLUG_VERSION;
  source->io.name = "Orvellis counting test source";
  source->io.flags = SND_PCM_IOPLUG_FLAG_BOUNDARY_WA | SND_PCM_IOPLUG_FLAG_MONOTONIC;
  source->io.poll_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);  // ALSA wants one; the reader never polls
  source->io.poll_events = POLLIN;
  source->io.callback = &kCallbacks;
  source->io.private_data = source;
  int error = snd_pcm_ioplug_create(&source->io, name, stream, mode);
  if (error < 0) {
    close(source->io.poll_fd);
    delete source;
    return error;
  }
  if ((error = SetConstraints(&source->io)) < 0) {
    snd_pcm_ioplug_delete(&source->io);
    return error;
  }
  *pcmp = source->io.pcm;
  return 0;
}

extern "C" {
SND_PCM_PLUGIN_SYMBOL(orvellis_counting)
}
