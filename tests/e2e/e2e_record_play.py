#!/usr/bin/python3
"""The real orvellis program, driven through its accessibility interface as a screen-reader user
would drive it, with the test sound server as its sound card and nothing faked: Record for three
seconds of a tone played into the sink, Stop, check the listed row and the WAV file, Play it back
and hear the same tone at the sink, and see the window return to Ready by itself when the
recording has had its time to play."""
import os
import subprocess
import sys
import time
import wave

from accessible_program import (Program, dominant_frequency, find_list, hold_take, labels, make_tone, mono_samples,
                                press, table_rows, wait_for)

TONE_HZ = 660


def main():
    with Program(sys.argv[1]) as orvellis:
        tone = os.path.join(orvellis.work, "tone.wav")
        make_tone(tone, 12, TONE_HZ)
        program, app = orvellis.start()

        player = orvellis.run(["paplay", "-d", "orvellis_null", tone])
        wait_for("the tone playing into the sink",
                 lambda: subprocess.run(["pactl", "list", "short", "sink-inputs"], capture_output=True,
                                        text=True, check=True).stdout.strip())
        shortest, longest = hold_take(app, 3.0)
        player.wait(timeout=30)

        rows = wait_for("a listed recording", lambda: table_rows(app))
        assert len(rows) == 1, rows
        number, duration, name, folder = rows[0]
        assert number == "0", rows
        assert name == "Untitled0.wav", rows
        assert folder == orvellis.folder + "/", rows

        recording = orvellis.path("Untitled0.wav")
        with wave.open(recording) as w:
            assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (2, 2, 44100)
            seconds = w.getnframes() / 44100
        assert shortest - 0.1 <= seconds <= longest + 0.1, (seconds, shortest, longest)
        assert duration == "00:00:%02d" % int(seconds), (rows, seconds)
        samples, rate = mono_samples(recording)
        heard = dominant_frequency(samples[rate // 10:], rate)
        assert abs(heard - TONE_HZ) < 5, heard

        # Play it back while listening at the sink's monitor.
        monitor = os.path.join(orvellis.work, "monitor.wav")
        listener = orvellis.run(["parecord", "-d", "orvellis_null.monitor", "--latency-msec=20", "--file-format=wav",
                                 "--rate=44100", "--channels=2", "--format=s16le", monitor])
        # Play only once the listener is really hearing the sink.
        wait_for("the sink's monitor to be recorded",
                 lambda: os.path.exists(monitor) and os.path.getsize(monitor) > 44 + 44100 * 4 // 5)
        find_list(app).queryTable().addRowSelection(0)
        press(app, "Play")
        wait_for("Playing", lambda: "Playing" in labels(app))
        started = time.monotonic()
        wait_for("Ready at the end of the play", lambda: "Ready" in labels(app), timeout=15)
        played = time.monotonic() - started
        assert seconds - 0.5 < played < seconds + 1.0, "the play of %.2f s ended after %.2f s" % (seconds, played)
        heard_at_end = os.path.getsize(monitor)
        wait_for("the sink's monitor to be recorded past the end of the play",
                 lambda: os.path.getsize(monitor) > heard_at_end + 44100 * 4 // 2)
        listener.terminate()
        listener.wait(timeout=10)
        heard_samples, heard_rate = mono_samples(monitor)
        loud = [s for s in heard_samples if abs(s) > 2000]
        assert len(loud) > heard_rate * 2, "the sink heard %d loud samples" % len(loud)
        start = next(i for i, s in enumerate(heard_samples) if abs(s) > 2000)
        heard = dominant_frequency(heard_samples[start + heard_rate // 10:start + heard_rate * 2], heard_rate)
        assert abs(heard - TONE_HZ) < 5, heard
        print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
