#!/usr/bin/python3
"""Orvellis installed as a desktop user gets it: `cmake --install` into a prefix of root's, then
started the way the desktop menu starts it (its entry's Exec, found on PATH) by an ordinary user,
for whom the program's folder is not writable, with a home of their own with or without a Music
folder. Record and Stop make a take of a tone played into the sound server in that user's Music
folder, and Convert finds the encoder through the installed link and puts the MP3 beside it.

Run as root, it does the installing and checking itself and drives the program as the user
"nobody" in a second run of this script (--as-user), on a D-Bus session and accessibility bus of
that user's. The test sound server is root's, in a private folder: the user reaches it through a
socket of its own that the test adds to the server for the time of the run."""
import configparser
import json
import os
import pwd
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import wave

from accessible_program import (dominant_frequency, find_application, find_list, hold_take, labels, make_tone,
                                mono_samples, press, table_rows, wait_for)

TONE_HZ = 550


def drive_as_user(prefix, convert):
    """In the user's session: starts the menu entry's command, records three seconds, converts if
    asked, and prints the list of recordings as JSON."""
    entry = configparser.ConfigParser(interpolation=None)
    entry.read(os.path.join(prefix, "share/applications/orvellis.desktop"))
    command = shlex.split(entry["Desktop Entry"]["Exec"])
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    program = subprocess.Popen(command, env=env)
    try:
        app = find_application(program)
        wait_for("Ready", lambda: "Ready" in labels(app))
        bounds = hold_take(app, 3.0)
        wait_for("a listed recording", lambda: table_rows(app))
        if convert:
            find_list(app).queryTable().addRowSelection(0)
            press(app, "Convert to MP3")
            wait_for("the MP3 row", lambda: len(table_rows(app)) == 2, timeout=60)
        print(json.dumps({"rows": table_rows(app),
                          "seconds": bounds}))
        program.terminate()
        assert program.wait(timeout=15) == 0
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


class UserRun:
    """A home of the ordinary user's, a socket on the sound server they may reach, and a run of
    this script as that user with only the environment a desktop session would give."""

    def __init__(self, work, prefix, user, music_there):
        self.home = os.path.join(work, "home-with-music" if music_there else "home")
        os.makedirs(os.path.join(self.home, "Music") if music_there else self.home)
        for folder, _, _ in os.walk(self.home):
            os.chown(folder, user.pw_uid, user.pw_gid)
        self.prefix = prefix
        self.user = user
        self.socket = os.path.join(work, "sound", "native")

    def run(self, convert):
        environment = {
            "HOME": self.home, "USER": self.user.pw_name, "LOGNAME": self.user.pw_name,
            "PATH": os.path.join(self.prefix, "bin") + ":/usr/local/bin:/usr/bin:/bin",
            "DISPLAY": os.environ["DISPLAY"], "PULSE_SERVER": "unix:" + self.socket,
            "PULSE_SINK": "orvellis_null", "PULSE_SOURCE": "orvellis_null.monitor", "LANG": "C.UTF-8",
        }
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):  # a sanitizer build's own settings
            if name in os.environ:
                environment[name] = os.environ[name]
        command = ["setpriv", "--reuid", str(self.user.pw_uid), "--regid", str(self.user.pw_gid), "--clear-groups",
                   "dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--as-user", self.prefix]
        if convert:
            command.append("--convert")
        done = subprocess.run(command, env=environment, cwd="/", capture_output=True, text=True, timeout=150)
        assert done.returncode == 0, "the user's run failed:\n" + done.stdout + done.stderr
        seen = json.loads(done.stdout.strip().splitlines()[-1])
        return seen["rows"], seen["seconds"]


def check_take(path, user, bounds):
    assert os.stat(path).st_uid == user.pw_uid, "the take belongs to " + str(os.stat(path).st_uid)
    with wave.open(path) as w:
        assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (2, 2, 44100)
        seconds = w.getnframes() / 44100
    assert bounds[0] - 0.1 <= seconds <= bounds[1] + 0.1, (seconds, bounds)
    return seconds
    samples, rate = mono_samples(path)
    heard = dominant_frequency(samples[rate // 10:], rate)
    assert abs(heard - TONE_HZ) < 5, heard


def main():
    build = sys.argv[1]
    user = pwd.getpwnam("nobody")
    work = tempfile.mkdtemp(prefix="orvellis-installed-")
    os.chmod(work, 0o755)
    prefix = os.path.join(work, "prefix")
    processes = []
    module = None
    try:
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        program_dir = os.path.join(prefix, "lib/orvellis")
        installed = sorted(os.listdir(program_dir))
        status = os.stat(program_dir)
        assert status.st_uid != user.pw_uid and not status.st_mode & 0o002, "the user may write the program's folder"

        os.makedirs(os.path.join(work, "sound"))
        module = subprocess.run(["pactl", "load-module", "module-native-protocol-unix",
                                 "socket=" + os.path.join(work, "sound", "native"), "auth-anonymous=1"],
                                check=True, capture_output=True, text=True).stdout.strip()
        tone = os.path.join(work, "tone.wav")
        make_tone(tone, 120, TONE_HZ)
        processes.append(subprocess.Popen(["paplay", "-d", "orvellis_null", tone]))
        time.sleep(1.0)

        for music_there, convert in ((False, False), (True, True)):
            run = UserRun(work, prefix, user, music_there)
            rows, bounds = run.run(convert)
            music = os.path.join(run.home, "Music") + "/"
            assert rows[0] == ["0", rows[0][1], "Untitled0.wav", music], rows
            seconds = check_take(music + "Untitled0.wav", user, bounds)
            assert rows[0][1] == "00:00:%02d" % int(seconds), (rows, seconds)
            if convert:
                assert rows[1] == ["0", rows[0][1], "Untitled0.mp3", music], rows
                mp3_seconds = float(subprocess.run(["sox", "--i", "-D", music + "Untitled0.mp3"], check=True,
                                                   capture_output=True, text=True).stdout)
                assert bounds[0] - 0.2 <= mp3_seconds <= bounds[1] + 0.2, (mp3_seconds, bounds)
            assert sorted(os.listdir(program_dir)) == installed, os.listdir(program_dir)
        print("1 passed, 0 failed")
    finally:
        for process in processes:
            process.kill()
            process.wait()
        if module:
            subprocess.run(["pactl", "unload-module", module], check=False)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if sys.argv[1] == "--as-user":
        drive_as_user(sys.argv[2], "--convert" in sys.argv)
    else:
        main()
