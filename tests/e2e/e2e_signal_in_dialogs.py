#!/usr/bin/python3
"""A request to end (SIGTERM as the session logs out, SIGINT from Ctrl+C, SIGHUP as the terminal
goes) ends orvellis while a recording runs and a modal window is open over the main window:
Settings, MP3 Option, About, the file dialog of Wav to Mp3, a message box. One signal is enough;
the program exits with code 0 within two seconds and the recording is a whole WAV file. So it
does while start-up's first box, that there is no sound card, waits before the main window shows."""
import os
import signal
import sys
import time

from accessible_program import (Program, click, header_and_data, labels, press, signal_and_wait, wait_for,
                                windows)

NO_SOUND_CARD = ("There is no sound card device on your computer, or the sound card device driver isn't installed "
                 "properly!")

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


def end_at_first_box(orvellis, signal_number):
    """With no sound server and an ALSA configuration that names no device, start-up tells that
    there is no sound card before the main window shows."""
    no_devices = orvellis.path("no-devices.conf")
    open(no_devices, "w").close()
    program, app = orvellis.launch(PULSE_SERVER="unix:" + orvellis.path("no-server"), ALSA_CONFIG_PATH=no_devices)
    wait_for("the box that there is no sound card", lambda: NO_SOUND_CARD in labels(app))
    assert len(windows(app)) == 1, "the main window shows before its creation has ended"
    time.sleep(0.5)
    status, took = signal_and_wait(program, signal_number)
    assert status == 0, (signal_number, status)
    assert took < 2.0, (signal_number, took)
    assert not [name for name in os.listdir(orvellis.folder) if name.endswith(".wav")], os.listdir(orvellis.folder)


def main():
    for opener, signal_number in OPENERS:
        with Program(sys.argv[1]) as orvellis:
            end_with_window_open(orvellis, opener, signal_number)
    for signal_number in (signal.SIGTERM, signal.SIGINT):
        with Program(sys.argv[1]) as orvellis:
            end_at_first_box(orvellis, signal_number)
    print("%d passed, 0 failed" % (len(OPENERS) + 2))


if __name__ == "__main__":
    main()
