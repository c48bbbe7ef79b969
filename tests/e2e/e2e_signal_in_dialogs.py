#!/usr/bin/python3
"""A request to end (SIGTERM as the session logs out, SIGINT from Ctrl+C, SIGHUP as the terminal
goes) ends orvellis while a recording runs and a modal window is open over the main window:
Settings, MP3 Option, About, the file dialog of Wav to Mp3, a message box. One signal is enough;
the program exits with code 0 within two seconds and the recording is a whole WAV file."""
import signal
import sys
import time

from accessible_program import (Program, click, header_and_data, labels, press, signal_and_wait, wait_for,
                                windows)

# The button that opens each modal window; Convert with no recording listed opens a message box.
OPENERS = (("Settings", signal.SIGTERM), ("MP3 Option", signal.SIGINT), ("About Orvellis", signal.SIGHUP),
           ("Wav to Mp3", signal.SIGTERM), ("Convert to MP3", signal.SIGINT))


def end_with_window_open(orvellis, opener, signal_number):
    program, app = orvellis.start()
    press(app, "Record")
    wait_for("Recording", lambda: "Recording" in labels(app))
    click(app, opener)
    wait_for("the window " + opener + " opens", lambda: len(windows(app)) >= 2)
    time.sleep(1.0)
    status, took = signal_and_wait(program, signal_number)
    assert status == 0, (opener, status)
    assert took < 2.0, (opener, took)
    told, held = header_and_data(orvellis.path("Untitled0.wav"))
    assert told == held, (opener, told, held)
    assert told >= 0.8, (opener, told)


def main():
    for opener, signal_number in OPENERS:
        with Program(sys.argv[1]) as orvellis:
            end_with_window_open(orvellis, opener, signal_number)
    print("%d passed, 0 failed" % len(OPENERS))


if __name__ == "__main__":
    main()
