#!/usr/bin/python3
"""Two orvellis programs recording into one folder, their Record pressed at the same moment, on a
disk slow to make files (every new recording takes a second and a half to create, so both look
for a free name before either has made one): each take gets a file of its own, whole, as long as
it was held, and listed under its own name. The second is started as a desktop's launcher starts it,
with a startup notice in its environment."""
import os
import subprocess
import sys
import time

from accessible_program import Program, click, header_and_data, labels, press, table_rows, wait_for


def main():
    build = sys.argv[1]
    with Program(build) as orvellis:
        slow_disk = {"LD_PRELOAD": os.path.join(build, "tests", "libslow_create.so"),
                     "ORVELLIS_SLOW_CREATE_MS": "1500",
                     # a sanitizer build's runtime must otherwise be the first library loaded
                     "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"}
        first, first_app = orvellis.start(**slow_disk)
        second, second_app = orvellis.start(DESKTOP_STARTUP_ID="launcher-e2e_TIME0", **slow_disk)
        # Side by side, so that a click reaches each window.
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(second.pid)],
                                capture_output=True, text=True, check=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowmove", "--sync", window, "0", "400"], check=True)

        pressed = time.monotonic()
        for app in (first_app, second_app):
            click(app, "Record")
        for app in (first_app, second_app):
            wait_for("Recording", lambda: "Recording" in labels(app))
        time.sleep(2)
        for app in (first_app, second_app):
            press(app, "Stop")
        held = time.monotonic() - pressed
        names = []
        for app in (first_app, second_app):
            rows = wait_for("the listed take", lambda: table_rows(app))
            assert len(rows) == 1, rows
            names.append(rows[0][2])
        assert sorted(names) == ["Untitled0.wav", "Untitled1.wav"], names
        for name in names:
            told, holds = header_and_data(orvellis.path(name))
            assert told == holds, (name, told, holds)
            assert 1.9 <= holds <= held, (name, holds, held)
        print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
