#!/usr/bin/python3
"""The real orvellis program chooses what it records as a user does, on a desktop whose devices
come and go: the test server gets a second output with a tone of its own while the first one plays
another; Settings lists the second output's sound as "Sound of Second Output", and a microphone
whose name is long and not ASCII whole. Chosen there, a take holds the second output's tone and
not the other. A microphone chosen and then pulled out: Record names it and records nothing,
Settings still opens with the default input chosen, and another device picked there records; the
tool tip of the status line names the input in use. Last, the microphone and what the computer plays
are recorded together: both tones are in the take."""
import math
import os
import subprocess
import sys
import time

import pyatspi
from accessible_program import (Program, choose_in_settings, click, click_node, descendants, dominant_frequency, find,
                                hold_take, labels, make_tone, mono_samples, press, table_rows, wait_for, windows)

FIRST_HZ = 440
SECOND_HZ = 1000
LONG_NAME = "Mikrofon für die Küche am Fenster, links neben dem Kühlschrank (USB Audio, Analog Stereo)"


def pactl(*arguments):
    return subprocess.run(["pactl"] + list(arguments), capture_output=True, text=True, check=True).stdout.strip()


def on_pipewire():
    return "PipeWire" in pactl("info")


def load_microphone(name, description):
    if on_pipewire():
        return pactl("load-module", "module-null-sink", "sink_name=" + name, "media.class=Audio/Source/Virtual",
                     "channels=2", "sink_properties='device.description=\"%s\"'" % description)
    return pactl("load-module", "module-null-source", "source_name=" + name, "description='%s'" % description)


def power_at(samples, rate, hz):
    """The power of one frequency in the samples (Goertzel), averaged over 50 ms windows, so that
    a pitch a little off over the whole does not cancel it out."""
    coefficient = 2 * math.cos(2 * math.pi * hz / rate)
    window = rate // 20
    powers = []
    for start in range(0, len(samples) - window + 1, window):
        previous = before = 0.0
        for sample in samples[start:start + window]:
            previous, before = sample + coefficient * previous - before, previous
        powers.append((previous * previous + before * before - coefficient * previous * before) / window ** 2)
    return sum(powers) / len(powers)


def playing_into(sink):
    inputs = pactl("list", "sink-inputs")
    index = next(line.split()[0] for line in pactl("list", "short", "sinks").splitlines() if line.split()[1] == sink)
    return ("Sink: %s\n" % index) in inputs


def status(app):
    """The status line's label, whose tool tip (its accessible description) names the input."""
    return next(node for node in descendants(app) if node.getRoleName() == "label" and node.name == "Ready")


def settings_devices(app):
    """Opens Settings and its device box (the dialog's first); returns the box and the names of
    the devices it lists."""
    click_node(find(app, "push button", "Settings"))
    dialog = wait_for("Settings", lambda: [window for window in windows(app) if window.name.startswith("Settings")
                                           and window.getState().contains(pyatspi.STATE_SHOWING)])[0]
    combo = wait_for("the device list", lambda: [node for node in descendants(dialog)
                                                 if node.getRoleName() == "combo box"])[0]
    click_node(combo)
    items = wait_for("the open list", lambda: [node.name for node in descendants(combo)
                                               if node.getRoleName() == "list item"])
    return combo, items


def close_settings(app, button):
    press(app, button)
    wait_for("Settings closed", lambda: not [window for window in windows(app) if window is not app and
                                            window.getState().contains(pyatspi.STATE_SHOWING) and
                                            window.name.startswith("Settings")])


def main():
    # The default input is the desktop's, as on a desktop: not the one the test server's clients
    # are pinned to.
    os.environ.pop("PULSE_SOURCE", None)
    modules = [pactl("load-module", "module-null-sink", "sink_name=orvellis_e2e_second", "rate=48000", "channels=2",
                     "sink_properties='device.description=\"Second Output\"'")]
    try:
        with Program(sys.argv[1]) as orvellis:
            for hz, sink in ((FIRST_HZ, "orvellis_null"), (SECOND_HZ, "orvellis_e2e_second")):
                tone = os.path.join(orvellis.work, "%d.wav" % hz)
                make_tone(tone, 120, hz)
                orvellis.run(["paplay", "-d", sink, "--latency-msec=20", tone])
                wait_for("the tone playing into " + sink, lambda: playing_into(sink))
            modules.append(load_microphone("orvellis_e2e_long", LONG_NAME))
            program, app = orvellis.start()
            assert status(app).description.startswith("Records from Default capture device ("), status(app).description

            # Whole names, in the desktop's order; the output's sound chosen records its tone.
            combo, items = settings_devices(app)
            assert items[0].startswith("Default capture device ("), items
            assert LONG_NAME in items and "Sound of Second Output" in items, items
            assert items.index(LONG_NAME) < items.index("Sound of Second Output"), items
            assert items[-2].startswith("What the computer plays ("), items
            assert items[-1].startswith("Microphone and what the computer plays ("), items
            click_node(find(app, "list item", "Sound of Second Output"))
            wait_for("the output chosen", lambda: combo.name == "Sound of Second Output")
            close_settings(app, "OK")
            wait_for("the input named", lambda: status(app).description.startswith("Records from Sound of Second Output"))
            hold_take(app, 3.0)
            rows = wait_for("a listed recording", lambda: table_rows(app))
            assert len(rows) == 1, rows
            samples, rate = mono_samples(orvellis.path("Untitled0.wav"))
            sounding = [s for s in samples if abs(s) > 2000]
            assert len(sounding) > rate, "%d loud samples" % len(sounding)
            heard = dominant_frequency(samples[-rate:], rate)
            assert abs(heard - SECOND_HZ) < 10, heard

            # The microphone chosen, then pulled out: Record names it and makes no file; Settings
            # opens with the default input chosen, and the user's pick records.
            modules.append(load_microphone("orvellis_e2e_mic", "Test Headset"))
            choose_in_settings(app, lambda node: node.name == "Sound of Second Output", "Test Headset")
            pactl("unload-module", modules.pop())
            wait_for("the input told gone", lambda: "which is not there now" in status(app).description)
            click(app, "Record")  # the message it opens is modal: the click does not wait for it
            message = wait_for("the message", lambda: [name for name in labels(app) if "Test Headset" in name])[0]
            assert "is not there" in message and "Settings" in message, message
            press(app, "OK")
            # A click on the main window while the box is still up would not reach it.
            wait_for("the message closed", lambda: not [node for node in descendants(app) if node.name == message and
                                                        node.getState().contains(pyatspi.STATE_SHOWING)])
            assert "Ready" in labels(app), labels(app)
            assert not os.path.exists(orvellis.path("Untitled1.wav"))
            combo, items = settings_devices(app)
            assert "Test Headset" not in items, items
            assert combo.name.startswith("Default capture device ("), combo.name
            click_node(find(app, "list item", "Sound of Second Output"))
            wait_for("the output chosen", lambda: combo.name == "Sound of Second Output")
            close_settings(app, "OK")
            hold_take(app, 2.0)
            wait_for("the second recording", lambda: len(table_rows(app)) == 2)
            samples, rate = mono_samples(orvellis.path("Untitled1.wav"))
            heard = dominant_frequency(samples[-rate:], rate)
            assert abs(heard - SECOND_HZ) < 10, heard

            # The microphone and what the computer plays, in one take: a headset that hears the
            # second output's tone is the default input, the first output the default output.
            modules.append(pactl("load-module", "module-remap-source", "master=orvellis_e2e_second.monitor",
                                 "source_name=orvellis_e2e_headset",
                                 "source_properties='device.description=\"Call Headset\"'"))
            default_source = pactl("get-default-source")
            pactl("set-default-source", "orvellis_e2e_headset")
            try:
                wait_for("the headset the default input",
                         lambda: "orvellis_e2e_headset" == pactl("get-default-source"))
                time.sleep(0.5)  # the program reads the server's news
                combo, items = settings_devices(app)
                mixed = [item for item in items
                         if item.startswith("Microphone and what the computer plays (Call Headset and ")]
                assert mixed, items
                click_node(find(app, "list item", mixed[0]))
                close_settings(app, "OK")
                hold_take(app, 3.0)
                wait_for("the mixed recording", lambda: len(table_rows(app)) == 3)
                samples, rate = mono_samples(orvellis.path("Untitled2.wav"))
                last = samples[-2 * rate:]
                for hz in (FIRST_HZ, SECOND_HZ):
                    assert power_at(last, rate, hz) > 0.1 * power_at(last, rate, FIRST_HZ + SECOND_HZ - hz) > 0, hz
            finally:
                pactl("set-default-source", default_source)
    finally:
        for module in modules:
            subprocess.run(["pactl", "unload-module", module], check=False)
    print("3 passed, 0 failed")


if __name__ == "__main__":
    main()
