#!/usr/bin/python3
"""A recording outlives the program that makes it. Killed outright in the middle of a take (a
crash, a power cut), orvellis leaves a file whose header already tells players how much sound it
holds, to within a second. Told to end (SIGTERM as the session logs out), it stops the recording,
writes the final header and exits normally."""
import os
import signal
import sys
import time
import wave

from accessible_program import Program, labels, press, wait_for


def record_until(orvellis, signal_number, seconds):
    """Records for the given time, then sends the signal; returns the exit status and how long the
    window showed "Recording" before the signal went."""
    program, app = orvellis.start()
    press(app, "Record")
    wait_for("Recording", lambda: "Recording" in labels(app))
    shown = time.time()
    time.sleep(seconds)
    program.send_signal(signal_number)
    ran = time.time() - shown
    return program.wait(timeout=15), ran


def header_and_data(path):
    """Seconds of sound the header gives, and seconds of sound the file holds."""
    with wave.open(path) as w:
        told = w.getnframes() / w.getframerate()
        frame_bytes = w.getnchannels() * w.getsampwidth()
        rate = w.getframerate()
    return told, (os.path.getsize(path) - 44) / frame_bytes / rate


def main():
    with Program(sys.argv[1]) as orvellis:
        status, ran = record_until(orvellis, signal.SIGKILL, 2.6)
        assert status == -signal.SIGKILL, status
        told, held = header_and_data(orvellis.path("Untitled0.wav"))
        assert held >= ran - 0.3, (held, ran)  # what was still on its way to the disk
        assert held - 1.05 <= told <= held, (told, held)
        assert told >= 1.0, told

    with Program(sys.argv[1]) as orvellis:
        status, ran = record_until(orvellis, signal.SIGTERM, 2.6)
        assert status == 0, status
        told, held = header_and_data(orvellis.path("Untitled0.wav"))
        assert told == held, (told, held)
        assert ran - 0.2 <= told <= ran + 1.0, (told, ran)
    print("2 passed, 0 failed")


if __name__ == "__main__":
    main()
