#!/usr/bin/python3
"""Orvellis installed as a desktop user gets it: `cmake --install` into a prefix of root's, then
started the way the desktop menu starts it (its entry's Exec, found on PATH) by an ordinary user,
for whom the program's folder is not writable, with a home of their own with or without a Music
folder. Record and Stop make a take of a tone played into the sound server in that user's Music
folder, and Convert finds the encoder through the installed link and puts the MP3 beside it.

It does the installing and checking as the user who runs the tests and drives the program as the
user "nobody" in a second run of this script (--as-user), on a D-Bus session and accessibility bus
of that user's. Only making that user's homes, running as that user and removing what it left need
root: as root the test does them itself, as another user through sudo (without a password
prompt; without such sudo the test is skipped). Whatever "nobody" runs or reads is copied into a
folder in /tmp first, since the checkout and the build may lie in a home no one else may enter.
The test sound server is the tests' own, in a private folder: the user reaches it through a socket
of its own that the test adds to the server for the time of the run."""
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
SKIPPED = 77  # CTest's SKIP_RETURN_CODE for this test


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


def root_command():
    """How this test runs a command as root: directly when it is root, else through sudo."""
    return [] if os.geteuid() == 0 else ["sudo", "-n", "--"]


class UserRun:
    """A home of the ordinary user's, a socket on the sound server they may reach, and a run of
    this script, as copied into scripts, as that user with only the environment a desktop session
    would give."""

    def __init__(self, work, scripts, prefix, user):
        self.script = os.path.join(scripts, os.path.basename(__file__))
        self.prefix = prefix
        self.user = user
        self.socket = os.path.join(work, "sound", "native")
        self.home = None

    def make_home(self, home, music_there):
        """Makes the user's home, with their Music folder when asked; remove_home takes it away."""
        self.home = home
        owned = ["install", "-d", "-o", str(self.user.pw_uid), "-g", str(self.user.pw_gid)]
        folders = [("0755", home)] + ([("0755", os.path.join(home, "Music"))] if music_there else [])
        # A desktop session's runtime folder, so that nothing goes to /tmp/runtime-nobody.
        folders.append(("0700", os.path.join(home, "run")))
        for mode, folder in folders:
            subprocess.run(root_command() + owned + ["-m", mode, folder], check=True)

    def remove_home(self):
        if self.home:
            subprocess.run(root_command() + ["rm", "-rf", "--", self.home], check=True)
            self.home = None

    def run(self, convert):
        environment = {
            "HOME": self.home, "USER": self.user.pw_name, "LOGNAME": self.user.pw_name,
            "XDG_RUNTIME_DIR": os.path.join(self.home, "run"),
            "PATH": os.path.join(self.prefix, "bin") + ":/usr/local/bin:/usr/bin:/bin",
            "DISPLAY": os.environ["DISPLAY"], "PULSE_SERVER": "unix:" + self.socket,
            "PULSE_SINK": "orvellis_null", "PULSE_SOURCE": "orvellis_null.monitor", "LANG": "C.UTF-8",
        }
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):  # a sanitizer build's own settings
            if name in os.environ:
                environment[name] = os.environ[name]
        command = root_command() + [
            "setpriv", "--reuid", str(self.user.pw_uid), "--regid", str(self.user.pw_gid), "--clear-groups",
            "env", "-i"] + ["%s=%s" % item for item in environment.items()] + [
            "dbus-run-session", "--", sys.executable, "-B", self.script, "--as-user", self.prefix]
        if convert:
            command.append("--convert")
        done = subprocess.run(command, cwd="/", capture_output=True, text=True, timeout=150)
        assert done.returncode == 0, "the user's run failed:\n" + done.stdout + done.stderr
        seen = json.loads(done.stdout.strip().splitlines()[-1])
        return seen["rows"], seen["seconds"]


def check_take(path, user, bounds):
    assert os.stat(path).st_uid == user.pw_uid, "the take belongs to " + str(os.stat(path).st_uid)
    with wave.open(path) as w:
        assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (2, 2, 44100)
        seconds = w.getnframes() / 44100
    assert bounds[0] - 0.1 <= seconds <= bounds[1] + 0.1, (seconds, bounds)
    samples, rate = mono_samples(path)
    heard = dominant_frequency(samples[rate // 10:], rate)
    assert abs(heard - TONE_HZ) < 5, heard
    return seconds


def copy_scripts(scripts):
    """This script and its helper, where the user may read them."""
    os.makedirs(scripts)
    here = os.path.dirname(os.path.abspath(__file__))
    for name in (os.path.basename(__file__), "accessible_program.py"):
        shutil.copyfile(os.path.join(here, name), os.path.join(scripts, name))
        os.chmod(os.path.join(scripts, name), 0o644)
    os.chmod(scripts, 0o755)


def main():
    build = sys.argv[1]
    if os.geteuid() != 0 and subprocess.run(["sudo", "-n", "true"], capture_output=True).returncode != 0:
        print("skipped: running the program as another user needs root, or sudo without a password prompt")
        sys.exit(SKIPPED)
    user = pwd.getpwnam("nobody")
    work = tempfile.mkdtemp(prefix="orvellis-installed-", dir="/tmp")
    os.chmod(work, 0o755)
    prefix = os.path.join(work, "prefix")
    scripts = os.path.join(work, "scripts")
    processes = []
    runs = []
    module = None
    try:
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        copy_scripts(scripts)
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
            run = UserRun(work, scripts, prefix, user)
            runs.append(run)
            run.make_home(os.path.join(work, "home-with-music" if music_there else "home"), music_there)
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
        for run in runs:
            run.remove_home()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if sys.argv[1] == "--as-user":
        drive_as_user(sys.argv[2], "--convert" in sys.argv)
    else:
        main()
