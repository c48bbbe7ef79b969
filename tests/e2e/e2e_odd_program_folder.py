#!/usr/bin/python3
"""orvellis copied into a folder whose name is not UTF-8 (as a disk from an older system or
another language's encoding has them) records beside itself, as in any folder it may write to:
no word of another folder, the take listed there, and Convert puts the MP3 file beside it."""
import os
import sys

from accessible_program import Program, find_list, hold_take, labels, press, table_rows, wait_for

FOLDER = os.fsdecode(b"caf\xe9 recordings")


def main():
    with Program(sys.argv[1], FOLDER) as orvellis:
        program, app = orvellis.start()
        assert not [name for name in labels(app) if name.startswith("Takes go to")], labels(app)
        hold_take(app, 2.0)
        rows = wait_for("the listed take", lambda: table_rows(app))
        assert [row[2] for row in rows] == ["Untitled0.wav"], rows
        assert os.path.getsize(orvellis.path("Untitled0.wav")) > 44 + 176400, os.listdir(orvellis.folder)
        find_list(app).queryTable().addRowSelection(0)
        press(app, "Convert to MP3")
        rows = wait_for("the MP3 row", lambda: len(table_rows(app)) == 2 and table_rows(app), timeout=60)
        assert rows[1][2] == "Untitled0.mp3", rows
        assert os.path.getsize(orvellis.path("Untitled0.mp3")) > 10000, os.listdir(orvellis.folder)
        print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
