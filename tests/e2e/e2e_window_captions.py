#!/usr/bin/python3
"""What the window system shows as the caption of each of orvellis's windows (_NET_WM_NAME and
WM_NAME, which a desktop's task bar and window switcher read): the main window's name, and each
dialog's own caption with nothing added to it."""
import subprocess
import sys

from accessible_program import Program, click, find_list, labels, press, table_rows, wait_for, windows


def caption_of(window, atom):
    out = subprocess.run(["xprop", "-id", window, atom], capture_output=True, text=True).stdout
    # _NET_WM_NAME(UTF8_STRING) = "Settings..."
    if " = " not in out:
        return None
    return out.split(" = ", 1)[1].strip()[1:-1].replace('\\"', '"')


def shown_captions(program, atom="_NET_WM_NAME"):
    """The captions of the program's windows that are on the screen, in no order."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid), ""],
                         capture_output=True, text=True).stdout
    return sorted(filter(None, (caption_of(window, atom) for window in out.split())))


def expect_captions(program, expected):
    expected = sorted(expected)
    try:
        wait_for("the captions", lambda: shown_captions(program) == expected, timeout=10)
    except AssertionError:
        raise AssertionError("captions %r, not %r" % (shown_captions(program), expected)) from None
    assert shown_captions(program, "WM_NAME") == expected, shown_captions(program, "WM_NAME")


def close(app, caption, button):
    """Presses the button of the window that has the caption (the other forms, hidden, have
    buttons of the same names)."""
    window = wait_for(caption, lambda: [window for window in windows(app) if window.name == caption])[0]
    press(window, button)


def slow_encoder(orvellis):
    """The encoder as a script that waits before it encodes, so the progress dialog stays up."""
    orvellis.wrap_encoder('[ "$1" = --version ] || sleep 60\nexec "%s" "$@"')


def main():
    with Program(sys.argv[1]) as orvellis:
        slow_encoder(orvellis)
        program, app = orvellis.start()
        expect_captions(program, ["Orvellis"])
        # Each dialog over the main window, and the button that closes it again.
        for opener, caption, closer in (("Settings", "Settings...", "Cancel"), ("MP3 Option", "MP3 Option", "Cancel"),
                                        ("About Orvellis", "About", "OK"), ("Convert to MP3", "Error", "OK")):
            click(app, opener)
            expect_captions(program, ["Orvellis", caption])
            close(app, caption, closer)
            expect_captions(program, ["Orvellis"])

        press(app, "Record")
        wait_for("Recording", lambda: "Recording" in labels(app))
        press(app, "Stop")
        wait_for("a listed recording", lambda: table_rows(app))
        find_list(app).queryTable().addRowSelection(0)
        click(app, "Convert to MP3")
        expect_captions(program, ["Orvellis", "Encoding in progress"])
        close(app, "Encoding in progress", "Cancel")
        expect_captions(program, ["Orvellis"])
    print("6 passed, 0 failed")


if __name__ == "__main__":
    main()
