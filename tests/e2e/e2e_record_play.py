#!/usr/bin/python3
"""The real orvellis program, driven through its accessibility interface as a screen-reader user
would drive it, with the test sound server as its sound card and nothing faked: Record for three
seconds of a tone played into the sink, Stop, check the listed row and the WAV file, Play it back
and hear the same tone at the sink, and see the window return to Ready by itself."""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import wave

import pyatspi

TONE_HZ = 660


def wait_for(what, predicate, timeout=20.0):
    end = time.time() + timeout
    while time.time() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def find_application(program):
    def look():
        if program.poll() is not None:
            raise AssertionError("orvellis ended with code %d before it showed its window" % program.returncode)
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == program.pid:
                return app
        return None
    return wait_for("orvellis on the accessibility bus", look)


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(app, role, name=None):
    def look():
        for node in descendants(app):
            if node.getRoleName() == role and (name is None or node.name == name):
                return node
        return None
    return wait_for(f"{role} {name!r}", look)


def press(app, name):
    button = find(app, "push button", name)
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            action.doAction(i)
            return
    action.doAction(0)


def labels(app):
    return [node.name for node in descendants(app) if node.getRoleName() == "label"]


def find_list(app):
    def look():
        for node in descendants(app):
            if node.getRoleName() in ("table", "tree table", "tree"):
                return node
        return None
    return wait_for("the list of recordings", look)


def table_rows(app):
    table = find_list(app)
    cells = table.queryTable()
    return [[cells.getAccessibleAt(r, c).name for c in range(cells.nColumns)] for r in range(cells.nRows)]


def dominant_frequency(samples, rate):
    """Frequency of a clean tone from its rising zero crossings."""
    crossings = sum(1 for a, b in zip(samples, samples[1:]) if a < 0 <= b)
    return crossings * rate / len(samples)


def mono_samples(path):
    with wave.open(path) as w:
        frames = w.readframes(w.getnframes())
        channels, width, rate = w.getnchannels(), w.getsampwidth(), w.getframerate()
    assert width == 2, "expected 16-bit samples"
    values = struct.unpack("<%dh" % (len(frames) // 2), frames)
    return values[::channels], rate


def main():
    build = sys.argv[1]
    work = tempfile.mkdtemp(prefix="orvellis-e2e-")
    program_folder = os.path.join(work, "program")
    os.makedirs(program_folder)
    # A program folder of its own, so the recording lands where this test looks.
    shutil.copy2(os.path.join(build, "orvellis"), program_folder)
    os.symlink("/usr/bin/lame", os.path.join(program_folder, "lame"))

    # Whatever earlier tests did to the sound server, start from full volume and nothing muted.
    for command in (["set-sink-volume", "orvellis_null", "100%"], ["set-sink-mute", "orvellis_null", "0"],
                    ["set-source-volume", "orvellis_null.monitor", "100%"],
                    ["set-source-mute", "orvellis_null.monitor", "0"]):
        subprocess.run(["pactl"] + command, check=True)

    tone = os.path.join(work, "tone.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", tone, "synth", "12", "sine", str(TONE_HZ),
                    "vol", "0.5"], check=True)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    program = subprocess.Popen([os.path.join(program_folder, "orvellis")], env=env)
    helpers = []  # every tool started, ended whatever happens so none outlives the test
    try:
        app = find_application(program)
        find(app, "push button", "Record")
        assert "Ready" in labels(app), labels(app)

        player = subprocess.Popen(["paplay", "-d", "orvellis_null", tone])
        helpers.append(player)
        time.sleep(1.0)
        press(app, "Record")
        wait_for("Recording", lambda: "Recording" in labels(app))
        time.sleep(3.0)
        press(app, "Stop")
        wait_for("Ready after Stop", lambda: "Ready" in labels(app))
        player.wait(timeout=30)

        rows = wait_for("a listed recording", lambda: table_rows(app))
        assert len(rows) == 1, rows
        number, duration, name, folder = rows[0]
        assert number == "0", rows
        assert duration in ("00:00:02", "00:00:03"), rows
        assert name == "Untitled0.wav", rows
        assert folder == program_folder + "/", rows

        recording = os.path.join(program_folder, "Untitled0.wav")
        with wave.open(recording) as w:
            assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (2, 2, 44100)
            seconds = w.getnframes() / 44100
        assert abs(seconds - 3.0) < 0.1, seconds
        samples, rate = mono_samples(recording)
        heard = dominant_frequency(samples[rate // 10:], rate)
        assert abs(heard - TONE_HZ) < 5, heard

        # Play it back while listening at the sink's monitor.
        monitor = os.path.join(work, "monitor.wav")
        listener = subprocess.Popen(["parecord", "-d", "orvellis_null.monitor", "--file-format=wav",
                                     "--rate=44100", "--channels=2", "--format=s16le", monitor])
        helpers.append(listener)
        # Play only once the listener is really hearing the sink.
        wait_for("the sink's monitor to be recorded",
                 lambda: os.path.exists(monitor) and os.path.getsize(monitor) > 44 + 44100 * 4 // 5)
        find_list(app).queryTable().addRowSelection(0)
        press(app, "Play")
        wait_for("Playing", lambda: "Playing" in labels(app))
        wait_for("Ready at the end of the play", lambda: "Ready" in labels(app), timeout=15)
        time.sleep(0.3)
        listener.terminate()
        listener.wait(timeout=10)
        heard_samples, heard_rate = mono_samples(monitor)
        loud = [s for s in heard_samples if abs(s) > 2000]
        assert len(loud) > heard_rate * 2, "the sink heard %d loud samples" % len(loud)
        start = next(i for i, s in enumerate(heard_samples) if abs(s) > 2000)
        heard = dominant_frequency(heard_samples[start + heard_rate // 10:start + heard_rate * 2], heard_rate)
        assert abs(heard - TONE_HZ) < 5, heard
        print("1 passed, 0 failed")
    finally:
        for helper in helpers + [program]:
            if helper.poll() is None:
                helper.kill()
            helper.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
