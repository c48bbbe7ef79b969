#!/usr/bin/python3
"""The real orvellis program records what a second output of the sound server plays, chosen by
its name in Settings, as a user records a call or a stream: the test server gets a second output
with a tone of its own while the first one plays another; Settings lists the second output's
sound as "Sound of Second Output"; chosen there, a take holds its tone and not the other."""
import os
import subprocess
import sys

from accessible_program import (Program, choose_in_settings, dominant_frequency, hold_take, make_tone, mono_samples,
                                table_rows, wait_for)

FIRST_HZ = 440
SECOND_HZ = 1000


def playing_into(sink):
    inputs = subprocess.run(["pactl", "list", "sink-inputs"], capture_output=True, text=True, check=True).stdout
    sinks = subprocess.run(["pactl", "list", "short", "sinks"], capture_output=True, text=True, check=True).stdout
    index = next(line.split()[0] for line in sinks.splitlines() if line.split()[1] == sink)
    return ("Sink: %s\n" % index) in inputs


def main():
    module = subprocess.run(["pactl", "load-module", "module-null-sink", "sink_name=orvellis_e2e_second", "rate=48000",
                             "channels=2", "sink_properties='device.description=\"Second Output\"'"],
                            capture_output=True, text=True, check=True).stdout.strip()
    try:
        with Program(sys.argv[1]) as orvellis:
            for hz, sink in ((FIRST_HZ, "orvellis_null"), (SECOND_HZ, "orvellis_e2e_second")):
                tone = os.path.join(orvellis.work, "%d.wav" % hz)
                make_tone(tone, 60, hz)
                orvellis.run(["paplay", "-d", sink, "--latency-msec=20", tone])
                wait_for("the tone playing into " + sink, lambda: playing_into(sink))
            program, app = orvellis.start()
            choose_in_settings(app, lambda combo: combo.name == "Default capture device", "Sound of Second Output")
            hold_take(app, 3.0)
            rows = wait_for("a listed recording", lambda: table_rows(app))
            assert len(rows) == 1, rows
            samples, rate = mono_samples(orvellis.path("Untitled0.wav"))
            sounding = [s for s in samples if abs(s) > 2000]
            assert len(sounding) > rate, "%d loud samples" % len(sounding)
            heard = dominant_frequency(samples[-rate:], rate)
            assert abs(heard - SECOND_HZ) < 10, heard
    finally:
        subprocess.run(["pactl", "unload-module", module], check=True)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
