"""The real orvellis program started in a folder of its own with the test sound server as its sound
card, and driven through its accessibility interface as a screen-reader user would drive it."""
import hashlib
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import wave

import pyatspi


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


def find(app, role, name=None, showing=False):
    """The first node of the role (and name), or with showing the first one on the screen: a
    hidden dialog's buttons stay in the tree."""
    def look():
        for node in descendants(app):
            if node.getRoleName() == role and (name is None or node.name == name) and (
                    not showing or node.getState().contains(pyatspi.STATE_SHOWING)):
                return node
        return None
    return wait_for(f"{role} {name!r}", look)


def press(app, name):
    button = find(app, "push button", name, showing=True)
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            action.doAction(i)
            return
    action.doAction(0)


def click(app, name):
    """Clicks a button with the mouse. Unlike press, which waits until the program has handled the
    press, this returns at once, so a click that opens a modal dialog does not wait for its end."""
    extents = find(app, "push button", name).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(extents.x + extents.width // 2),
                    str(extents.y + extents.height // 2), "click", "1"], check=True)


def click_node(node):
    """A real mouse click in the middle of the node, for what opens a modal window or a list (a call
    through the accessibility bus would wait for that window to close)."""
    x, y, width, height = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height // 2), "click", "1"],
                   check=True)


def choose_in_settings(app, is_combo, item):
    """Opens Settings, picks item in the combo box for which is_combo(box) holds, and presses OK."""
    click_node(find(app, "push button", "Settings"))
    combo = next(node for node in wait_for("the list", lambda: [
        node for node in descendants(app) if node.getRoleName() == "combo box" and is_combo(node)]))
    click_node(combo)
    click_node(find(app, "list item", item))
    wait_for(item + " chosen", lambda: combo.name == item)
    press(app, "OK")
    # The choice is the window's once the dialog's loop has ended; a press before could still reach
    # the window from inside that loop.
    wait_for("Settings closed", lambda: not [window for window in windows(app) if window is not app and
                                            window.getState().contains(pyatspi.STATE_SHOWING) and
                                            window.name.startswith("Settings")])


def hold_take(app, seconds):
    """Records for about seconds with Record and Stop, and gives the shortest and the longest the
    take can rightly be: from the end of Record's press to the start of Stop's, and from the start
    of the one to the end of the other (a loaded machine stretches both)."""
    record_pressed = time.monotonic()
    press(app, "Record")
    record_done = time.monotonic()
    wait_for("Recording", lambda: "Recording" in labels(app))
    time.sleep(seconds)
    stop_pressed = time.monotonic()
    press(app, "Stop")
    stop_done = time.monotonic()
    wait_for("Ready after Stop", lambda: "Ready" in labels(app))
    return stop_pressed - record_done, stop_done - record_pressed


def windows(app):
    """The program's top-level windows: the main window and any dialog open over it."""
    return [window for window in app if window is not None]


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
    """Frequency of a tone from the median time between its rising zero crossings, so that a
    few milliseconds of silence (a player that ran dry under load) do not shift it."""
    crossings = [i + a / (a - b) for i, (a, b) in enumerate(zip(samples, samples[1:])) if a < 0 <= b]
    periods = sorted(b - a for a, b in zip(crossings, crossings[1:]))
    assert periods, "no tone in %d samples" % len(samples)
    return rate / periods[len(periods) // 2]


def mono_samples(path):
    with wave.open(path) as w:
        frames = w.readframes(w.getnframes())
        channels, width, rate = w.getnchannels(), w.getsampwidth(), w.getframerate()
    assert width == 2, "expected 16-bit samples"
    values = struct.unpack("<%dh" % (len(frames) // 2), frames)
    return values[::channels], rate


def header_and_data(path):
    """Seconds of sound the WAV header gives, and seconds of sound the file holds."""
    with wave.open(path) as w:
        told = w.getnframes() / w.getframerate()
        frame_bytes = w.getnchannels() * w.getsampwidth()
        rate = w.getframerate()
    return told, (os.path.getsize(path) - 44) / frame_bytes / rate


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def signal_and_wait(program, signal_number):
    """Sends the signal; returns the exit status and how long the program took to end."""
    program.send_signal(signal_number)
    sent = time.time()
    status = program.wait(timeout=15)
    return status, time.time() - sent


def make_tone(path, seconds, hz):
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", str(seconds), "sine", str(hz),
                    "vol", "0.5"], check=True)


def default_end_signals():
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, signal.SIG_DFL)


class Program:
    """orvellis copied into a folder of its own (named folder: any bytes, as os.fsdecode gives
    them), where its recordings land, with its encoder link.
    Every process started through it is ended when the test ends, whatever happens."""

    def __init__(self, build, folder="program"):
        self.work = tempfile.mkdtemp(prefix="orvellis-e2e-")
        self.folder = os.path.join(self.work, folder)
        os.makedirs(self.folder)
        shutil.copy2(os.path.join(build, "orvellis"), self.folder)
        os.symlink(os.readlink(os.path.join(build, "lame")), os.path.join(self.folder, "lame"))
        self.processes = []
        # Whatever earlier tests did to the sound server, start from full volume and nothing muted.
        for command in (["set-sink-volume", "orvellis_null", "100%"], ["set-sink-mute", "orvellis_null", "0"],
                        ["set-source-volume", "@DEFAULT_SOURCE@", "100%"], ["set-source-mute", "@DEFAULT_SOURCE@", "0"]):
            subprocess.run(["pactl"] + command, check=True)

    def launch(self, **environment):
        """Starts orvellis with these variables added to its environment and returns its process
        and its accessible application, as soon as the application is on the accessibility bus. It
        gets the requests to end as a program started from a terminal does, even though the tests
        run in the background, where a shell has interrupts ignored."""
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", **environment)
        program = self.run([os.path.join(self.folder, "orvellis")], env=env, preexec_fn=default_end_signals)
        return program, find_application(program)

    def start(self, **environment):
        """Starts orvellis as launch does and waits until its main window is ready."""
        program, app = self.launch(**environment)
        find(app, "push button", "Record")
        assert "Ready" in labels(app), labels(app)
        return program, app

    def run(self, command, **options):
        process = subprocess.Popen(command, **options)
        self.processes.append(process)
        return process

    def path(self, name):
        return os.path.join(self.folder, name)

    def wrap_encoder(self, script):
        """Puts a shell script in the encoder's place, as some systems and users install it; %s in
        the script is the real encoder."""
        encoder = self.path("lame")
        real = os.path.realpath(encoder)
        os.remove(encoder)
        with open(encoder, "w") as f:
            f.write("#!/bin/sh\n" + script % real + "\n")
        os.chmod(encoder, 0o755)

    def __enter__(self):
        return self

    def __exit__(self, *error):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
            process.wait()
        shutil.rmtree(self.work, ignore_errors=True)
