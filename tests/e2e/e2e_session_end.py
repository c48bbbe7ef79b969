#!/usr/bin/python3
"""A recording outlives the program that makes it. Killed outright in the middle of a take (a
crash, a power cut), orvellis leaves a file whose header already tells players how much sound it
holds, to within a second. Told to end (SIGTERM as the session logs out), it stops the recording,
writes the final header and exits normally; so it does with a recording paused and with a
playback running or paused, for each of the three requests to end (SIGTERM, SIGINT, SIGHUP)."""
import signal
import sys
import time

from accessible_program import (Program, digest, find_list, header_and_data, labels, make_tone, press,
                                signal_and_wait, table_rows, wait_for)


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


def end_in_state(orvellis, state, signal_number):
    """Brings the window into the state ("Record Paused", "Playing" or "Play Paused"), sends the
    signal and checks that the program ends at once with code 0 and leaves its files whole."""
    program, app = orvellis.start()
    press(app, "Record")
    wait_for("Recording", lambda: "Recording" in labels(app))
    time.sleep(1.0)
    recording = orvellis.path("Untitled0.wav")
    if state == "Record Paused":
        press(app, "Pause")
    else:
        press(app, "Stop")
        wait_for("a listed recording", lambda: table_rows(app))
        make_tone(recording, 20, 440)  # long enough to be still playing when the signal comes
        played = digest(recording)
        find_list(app).queryTable().addRowSelection(0)
        press(app, "Play")
        wait_for("Playing", lambda: "Playing" in labels(app))
        if state == "Play Paused":
            press(app, "Pause")
    wait_for(state, lambda: state in labels(app))
    time.sleep(0.5)
    status, took = signal_and_wait(program, signal_number)
    assert status == 0, (state, status)
    assert took < 2.0, (state, took)
    told, held = header_and_data(recording)
    assert told == held, (state, told, held)
    if state == "Record Paused":
        assert 0.8 <= told <= 2.0, told
    else:
        assert digest(recording) == played, state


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

    for state, signal_number in (("Record Paused", signal.SIGHUP), ("Playing", signal.SIGINT),
                                 ("Play Paused", signal.SIGTERM)):
        with Program(sys.argv[1]) as orvellis:
            end_in_state(orvellis, state, signal_number)
    print("5 passed, 0 failed")


if __name__ == "__main__":
    main()
