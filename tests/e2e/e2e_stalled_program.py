#!/usr/bin/python3
"""The whole program stands still in the middle of a take, as Ctrl+Z in a terminal or a debugger
stops it (SIGSTOP, then SIGCONT 30 s later): the sound server keeps only so much meanwhile and
drops the rest without an error. The status line tells of it as soon as the program goes on; at
Stop one message tells how much sound is missing and where,
and the file and the missing sound together make up the time the take was held. A take as long
without the stall tells nothing."""
import re
import signal
import sys
import time

from accessible_program import Program, click, descendants, header_and_data, labels, press, table_rows, wait_for

STALL_SECONDS = 30
NOTICE = re.compile(r"^About \d+ ms of sound could not be")
LOST = re.compile(r"^About (\d+) ms of sound could not be recorded, (\d\d):(\d\d):(\d\d) into the recording: the "
                  r"system did not let Orvellis take the sound from the card in time\.$")


def take(orvellis, app, program, stall):
    """Records for 2 + STALL_SECONDS + 3 seconds, the program stopped for STALL_SECONDS of it when
    stall is set; returns the seconds the file holds, the seconds held and the message at Stop."""
    rows = len(table_rows(app))
    record_pressed = time.monotonic()
    press(app, "Record")
    wait_for("Recording", lambda: "Recording" in labels(app))
    time.sleep(2)
    if stall:
        program.send_signal(signal.SIGSTOP)
        time.sleep(STALL_SECONDS)
        program.send_signal(signal.SIGCONT)
    else:
        time.sleep(STALL_SECONDS)
    time.sleep(3)
    # A loss is told as it happens too: in the status line (whole in its tool tip), before the take
    # ends.
    noticed = [node.description for node in descendants(app)
               if node.getRoleName() == "label" and NOTICE.match(node.description)]
    assert bool(noticed) == stall, noticed
    held = time.monotonic() - record_pressed
    click(app, "Stop")  # a message may open: the click does not wait for it
    message = None
    try:
        message = wait_for("the message", lambda: [name for name in labels(app) if LOST.match(name)], timeout=5)[0]
        press(app, "OK")
    except AssertionError:
        pass
    wait_for("Ready after Stop", lambda: "Ready" in labels(app))
    wait_for("the listed take", lambda: len(table_rows(app)) > rows)
    name = table_rows(app)[-1][2]
    told, holds = header_and_data(orvellis.path(name))
    assert told == holds, (name, told, holds)
    return holds, held, message


def main():
    with Program(sys.argv[1]) as orvellis:
        program, app = orvellis.start()

        seconds, held, message = take(orvellis, app, program, stall=True)
        assert message, "no message after the stall; the file holds %.1f s of %.1f s held" % (seconds, held)
        lost_ms, hours, minutes, secs = map(int, LOST.match(message).groups())
        place = hours * 3600 + minutes * 60 + secs
        assert lost_ms >= 1000, message  # no server keeps half a minute for a client that does not read
        # What is missing is what the file lacks of the time held: more than the reads' own blocks
        # would explain, less than a loaded machine's clicks would stretch it.
        assert abs(seconds + lost_ms / 1000 - held) < 1.0, (message, seconds, held)
        # Before the gap: the two seconds before the stall and whatever the server kept of it.
        assert 2 <= place <= seconds, (message, seconds)

        seconds, held, message = take(orvellis, app, program, stall=False)
        assert message is None, message
        assert abs(seconds - held) < 1.0, (seconds, held)
        print("2 passed, 0 failed")


if __name__ == "__main__":
    main()
