#!/usr/bin/python3
"""Takes kept whole on the real program and a real sound server. A take in 11.025 kHz 8-bit mono
held 3.3 s lasts that long: the last sound before Stop is in the file. And when the sound server
dies in the middle of a take, the program neither spins nor freezes: the take ends by itself
with one message, its file whole; Stop and SIGTERM given right after the death answer at once.
The server killed is one of the test's own, started for it; the one other tests share is left
alone."""
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
import wave

import pyatspi

from accessible_program import Program, choose_in_settings, find, labels, press, table_rows, wait_for

DEVICE_GONE = "The sound input device is not there: it was unplugged, or no driver is installed for it."


def choose_format(app, name, shown):
    """Chooses the recording format in Settings; the window then shows it as the labels in shown."""
    choose_in_settings(app, lambda combo: " kHz, " in combo.name, name)
    wait_for("the format shown", lambda: all(label in labels(app) for label in shown))


def file_seconds(path):
    """Seconds of sound the header gives, after checking that the file holds exactly that."""
    with wave.open(path) as w:
        frames, rate, frame_bytes = w.getnframes(), w.getframerate(), w.getnchannels() * w.getsampwidth()
    size = os.path.getsize(path)
    assert size == 44 + frames * frame_bytes, (path, size, frames)
    return frames / rate


class PrivateServer:
    """A PulseAudio server of the test's own, with a null sink; the program started after it uses
    it as its sound card."""

    def __init__(self, orvellis):
        folder = tempfile.mkdtemp(prefix="server-", dir=orvellis.work)
        socket = os.path.join(folder, "native")
        env = dict(os.environ, PULSE_RUNTIME_PATH=os.path.join(folder, "runtime"),
                   PULSE_STATE_PATH=os.path.join(folder, "state"))
        self.process = orvellis.run(
            ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit=yes", "--use-pid-file=no",
             "--system=no", "-n", "--realtime=no", "--high-priority=no", "--log-target=file:" + folder + "/log",
             "--load=module-native-protocol-unix socket=%s auth-anonymous=1" % socket,
             "--load=module-null-sink sink_name=private_null rate=44100 channels=2"], env=env)
        self.env = dict(os.environ, PULSE_SERVER="unix:" + socket, PULSE_SINK="private_null",
                        PULSE_SOURCE="private_null.monitor")
        wait_for("the private sound server", lambda: subprocess.run(
            ["pactl", "info"], env=self.env, capture_output=True).returncode == 0)

    def kill(self):
        self.process.kill()
        self.process.wait()


def start_on(orvellis, server):
    """Starts the program with the private server as its sound card."""
    saved = dict(os.environ)
    os.environ.update(server.env)
    try:
        return orvellis.start()
    finally:
        os.environ.clear()
        os.environ.update(saved)


def record(app):
    press(app, "Record")
    wait_for("Recording", lambda: "Recording" in labels(app))
    return time.time()


def shown_kilobytes(app):
    sizes = [int(name.split()[0].replace(",", "")) for name in labels(app) if name.endswith(" KBytes  ")]
    return sizes[0] if sizes else 0


def last_sound_kept():
    with Program(sys.argv[1]) as orvellis:
        program, app = orvellis.start()
        choose_format(app, "11.025 kHz, 8 bit, mono", ["Mono", "8-bit", "11025Hz"])
        record_pressed = time.time()
        shown = record(app)
        time.sleep(3.3 - (time.time() - shown))
        press(app, "Stop")
        stop_done = time.time()
        wait_for("Ready after Stop", lambda: "Ready" in labels(app))
        seconds = file_seconds(orvellis.path("Untitled0.wav"))
        # Held at least 3.3 s; at most from the start of Record's press to the end of Stop's,
        # which a loaded machine stretches.
        longest = stop_done - record_pressed
        assert 3.25 <= seconds <= longest + 0.1, (seconds, longest)
        with wave.open(orvellis.path("Untitled0.wav")) as w:
            assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (1, 1, 11025)


def server_dies(then):
    """Records until the window shows a second and a half of sound (44.1 kHz 16-bit stereo),
    kills the server, then ends the take: "by itself" waits for the program to do it, "Stop"
    presses Stop at once, "SIGTERM" asks the program to end at once."""
    with Program(sys.argv[1]) as orvellis:
        server = PrivateServer(orvellis)
        program, app = start_on(orvellis, server)
        record(app)
        wait_for("a second and a half recorded", lambda: shown_kilobytes(app) >= 264, timeout=15)
        server.kill()
        died = time.time()
        if then == "SIGTERM":
            program.send_signal(signal.SIGTERM)
            assert program.wait(timeout=5) == 0
            assert time.time() - died < 2.0, time.time() - died
        elif then == "Stop":
            press(app, "Stop")
            wait_for("Ready at once after Stop", lambda: "Ready" in labels(app), timeout=1.0)
        else:
            message = wait_for("the message", lambda: DEVICE_GONE in labels(app), timeout=10)
            assert message
            # The take ends after the message is read (the status line may tell of a late start
            # meanwhile: a new server's output renders ahead).
            assert find(app, "push button", "Stop").getState().contains(pyatspi.STATE_ENABLED), labels(app)
            press(app, "OK")
            wait_for("Ready after the message", lambda: "Ready" in labels(app))
            assert len([name for name in labels(app) if name == DEVICE_GONE]) == 0
        if then != "SIGTERM":
            rows = wait_for("the listed take", lambda: table_rows(app))
            assert [row[2] for row in rows] == ["Untitled0.wav"], rows
            program.send_signal(signal.SIGTERM)
            assert program.wait(timeout=5) == 0
        assert file_seconds(orvellis.path("Untitled0.wav")) >= 1.5


def main():
    last_sound_kept()
    for then in ("by itself", "Stop", "SIGTERM"):
        server_dies(then)
    print("4 passed, 0 failed")


if __name__ == "__main__":
    main()
