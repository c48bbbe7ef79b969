#!/usr/bin/python3
"""Ending orvellis while it converts a long recording to MP3 with the real lame: told to end
(SIGTERM, SIGINT, SIGHUP), also while a recording runs beside the conversion, it exits with code 0
within two seconds, the encoder is gone (also one that a wrapper script runs), no file of the
unfinished MP3 is left, the WAV file is untouched and an MP3 file of an earlier conversion is still
there byte for byte; a running recording is a whole WAV file. Killed outright, it takes the encoder
with it."""
import glob
import os
import shutil
import signal
import subprocess
import sys
import time

from accessible_program import (Program, click, digest, find_list, header_and_data, labels, press, signal_and_wait,
                                table_rows, wait_for)

EARLIER_MP3 = b"ID3\x03\x00\x00\x00\x00\x00\x00an earlier conversion\xff\xfb"


def running(pid):
    """Whether the process runs (a zombie that waits to be collected has ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] not in "ZX"
    except FileNotFoundError:
        return False


def partial_mp3s(folder):
    """The files the encoder writes in before one takes the MP3 file's place."""
    return glob.glob(os.path.join(folder, ".Untit~??????"))


def encoders_writing_in(folder):
    """The encoders that write an MP3 file in folder (not one that tells its version), whatever
    started them: the program, or a wrapper script the program started."""
    out = subprocess.run(["pgrep", "-x", "lame"], capture_output=True, text=True).stdout
    found = []
    for pid in map(int, out.split()):
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                if os.fsencode(os.path.join(folder, ".Untit~")) in f.read():
                    found.append(pid)
        except FileNotFoundError:
            pass
    return found


def end_during_conversion(orvellis, long_wav, signal_number, recording, wrapped):
    if wrapped:  # a script that runs the real encoder as its child
        orvellis.wrap_encoder('"%s" "$@"')
    program, app = orvellis.start()
    press(app, "Record")
    wait_for("Recording", lambda: "Recording" in labels(app))
    time.sleep(0.5)
    press(app, "Stop")
    wait_for("a listed recording", lambda: table_rows(app))
    source = orvellis.path("Untitled0.wav")
    mp3 = orvellis.path("Untitled0.mp3")
    shutil.copyfile(long_wav, source)
    with open(mp3, "wb") as f:
        f.write(EARLIER_MP3)
    source_digest = digest(source)
    if recording:
        press(app, "Record")
        wait_for("Recording", lambda: "Recording" in labels(app))

    find_list(app).queryTable().addRowSelection(0)
    click(app, "Convert to MP3")
    encoder = wait_for("the encoder", lambda: encoders_writing_in(orvellis.folder))[0]
    parts = wait_for("the encoder writing", lambda: [p for p in partial_mp3s(orvellis.folder) if os.path.getsize(p)])
    time.sleep(1.0)
    assert running(encoder)

    status, took = signal_and_wait(program, signal_number)
    wait_for("the encoder to be gone", lambda: not running(encoder), timeout=5)
    with open(mp3, "rb") as f:
        assert f.read() == EARLIER_MP3, "the earlier MP3 file changed"
    assert digest(source) == source_digest, "the WAV file changed"
    if signal_number == signal.SIGKILL:
        assert status == -signal.SIGKILL, status
        return
    assert status == 0, status
    assert took < 2.0, took
    assert partial_mp3s(orvellis.folder) == [], parts
    if recording:
        told, held = header_and_data(orvellis.path("Untitled1.wav"))
        assert told == held, (told, held)
        assert told >= 1.0, told


def main():
    cases = ((signal.SIGTERM, False, False), (signal.SIGINT, True, False), (signal.SIGHUP, False, False),
             (signal.SIGKILL, False, False), (signal.SIGTERM, False, True))
    with Program(sys.argv[1]) as orvellis:
        # Ten minutes of noise: lame takes far longer than the test waits to encode it.
        long_wav = os.path.join(orvellis.work, "long.wav")
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", long_wav, "synth", "600", "whitenoise",
                        "vol", "0.3"], check=True)
        for signal_number, recording, wrapped in cases:
            with Program(sys.argv[1]) as run:
                end_during_conversion(run, long_wav, signal_number, recording, wrapped)
    print("%d passed, 0 failed" % len(cases))


if __name__ == "__main__":
    main()
