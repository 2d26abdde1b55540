#!/usr/bin/env python3
"""The Standalone program on a private X display with no sound card: it opens its window, plays
through a JACK server, quits when its window is closed and keeps its settings from one run to
the next.

    standalone_window.py --program PATH --work DIR CASE

CASE is one of CASES. Every run gets a fresh session (xsession.py): Xvfb, openbox, a private
HOME and, for the audio case, `jackd -d dummy` under a private server name.
"""

import argparse
import array
import ctypes
import ctypes.util
import math
import os
import shutil
import signal
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import XSession, wait_until  # noqa: E402

EDITOR_SIZE = (1000, 650)
# Rectangles of the editor's base layout: x, y, width, height.
POWER_PILL = (863, 535, 95, 42)
DELAY_PROGRAM = (205, 94, 134, 32)
CHANGED_CONTROLS = (POWER_PILL, DELAY_PROGRAM)

# The framework's Standalone keeps its settings here (an XML property file named after the
# program, under ~/.config).
SETTINGS_FILE = os.path.join(".config", "Velmora.settings")
# Input stays muted until the user unmutes it (the framework's guard against a microphone
# feeding the speakers); this is the setting its dialog writes.
UNMUTED_INPUT = '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="shouldMuteInput" val="0"/>\n</PROPERTIES>\n'

START_TIMEOUT = 30
# An editor drawn in full shows thousands of colours; a window not painted yet shows one.
DRAWN_COLOURS = 1000
QUIT_TIMEOUT = 20


class Standalone:
    """One run of the program in a session: its process, its window and the editor's place in
    that window (below the program's title bar and options bar)."""

    def __init__(self, session, program, name):
        self.session = session
        self.process = session.spawn([program], name)
        self.window = session.wait_for_window(pid=self.process.pid, timeout=START_TIMEOUT)
        self.window = wait_until(self._window_holding_editor, START_TIMEOUT, "a window large enough for the editor")
        # The editor fills the window but for the side and bottom borders and the bars on top.
        border = (self.window.width - EDITOR_SIZE[0]) // 2
        self.editor_x = border
        self.editor_y = self.window.height - EDITOR_SIZE[1] - border
        # The window is mapped a moment before it is painted.
        wait_until(self._editor_drawn, START_TIMEOUT, "the editor to be drawn")

    def _window_holding_editor(self):
        geometry = self.session.geometry(self.window.id)
        if geometry and geometry.width >= EDITOR_SIZE[0] and geometry.height > EDITOR_SIZE[1]:
            return geometry
        return None

    def _editor_drawn(self):
        picture = self.session.screenshot(self.window.id, self.process.name)
        return picture.crop(self.editor_x, self.editor_y, *EDITOR_SIZE).distinct_colours() >= DRAWN_COLOURS

    def pictures_of(self, rects, name):
        """The rectangles of the editor's base layout as one screenshot shows them."""
        picture = self.session.screenshot(self.window.id, name)
        return [picture.crop(self.editor_x + x, self.editor_y + y, width, height) for x, y, width, height in rects]

    def click(self, rect):
        x, y, width, height = rect
        geometry = self.session.geometry(self.window.id)
        self.session.click_at(geometry.x + self.editor_x + x + width // 2,
                              geometry.y + self.editor_y + y + height // 2)

    def close(self):
        """Closes the window as the window manager's close button does and returns the exit code."""
        self.session.close_window(self.window.id)
        return self.process.wait(QUIT_TIMEOUT)


def check_clean_exit(run, code):
    failures = []
    if code != 0:
        failures.append(f"{run.process.name} exited with {code}")
    failures += [f"{run.process.name} printed: {line}" for line in run.process.problems()]
    return failures


# --- cases ---------------------------------------------------------------------------------

def opens_and_quits(program, workdir):
    """Starts with no audio device at all, draws the editor, and quits cleanly on a close."""
    with XSession(workdir, window_manager=True) as session:
        run = Standalone(session, program, "velmora")
        failures = []
        if run.window.name != "Velmora":
            failures.append(f"the window is called {run.window.name!r}")
        return failures + check_clean_exit(run, run.close())


def settings_survive_restart(ending):
    return lambda program, workdir: _settings_survive_restart(program, workdir, ending)


def _closed(run):
    return run.close()


def _ended_by(signal_number):
    def end(run):
        run.process.popen.send_signal(signal_number)
        return run.process.wait(QUIT_TIMEOUT)
    return end


def _settings_survive_restart(program, workdir, ending):
    """A program and the power switch changed in one run are what the next run shows, whether
    the first run was closed or ended by a signal (a session manager's SIGTERM, a terminal's
    SIGINT), which it takes as a request to quit."""
    with XSession(workdir, window_manager=True) as session:
        first = Standalone(session, program, "first")
        untouched = first.pictures_of(CHANGED_CONTROLS, "before")
        first.click(POWER_PILL)
        first.click(DELAY_PROGRAM)
        # Off the window, so that no tooltip covers the controls, in this run or the next.
        session.run("xdotool", "mousemove", "--sync", "0", "0")
        try:
            changed = wait_until(lambda: _changed(first, untouched), 10, "the clicks to show")
        except TimeoutError as error:
            return [str(error)]
        failures = check_clean_exit(first, ending(first))

        settings = os.path.join(session.env["HOME"], SETTINGS_FILE)
        if not os.path.exists(settings) or "filterState" not in open(settings).read():
            failures.append(f"{settings} holds no plug-in state")

        second = Standalone(session, program, "second")
        try:
            wait_until(lambda: _shows(second, changed), 10, "the second run to show the changed controls")
        except TimeoutError as error:
            failures.append(str(error))
        return failures + check_clean_exit(second, second.close())


def _changed(run, untouched):
    now = run.pictures_of(CHANGED_CONTROLS, "changed")
    if all(not a.matches(b) for a, b in zip(now, untouched)):
        return now
    return None


def _shows(run, expected):
    now = run.pictures_of(CHANGED_CONTROLS, "restarted")
    return all(a.matches(b) for a, b in zip(now, expected))


def plays_through_jack(program, workdir):
    """With a JACK server running, the program opens it, and a tone sent to its inputs comes out
    of its outputs processed: finite, not silent, and with a reverb tail after the tone ends."""
    with XSession(workdir, window_manager=True, jack=True) as session:
        settings = os.path.join(session.env["HOME"], SETTINGS_FILE)
        os.makedirs(os.path.dirname(settings), exist_ok=True)
        with open(settings, "w") as f:
            f.write(UNMUTED_INPUT)

        run = Standalone(session, program, "velmora")
        ports = ["Velmora:in_1", "Velmora:in_2", "Velmora:out_1", "Velmora:out_2"]
        try:
            wait_until(lambda: all(p in session.run("jack_lsp", check=False).split() for p in ports),
                       START_TIMEOUT, "the program's JACK ports")
        except TimeoutError as error:
            return [str(error), "JACK ports: " + " ".join(session.run("jack_lsp", check=False).split())]

        os.environ["JACK_DEFAULT_SERVER"] = session.env["JACK_DEFAULT_SERVER"]
        with JackProbe("probe") as probe:
            probe.connect(["Velmora:in_1", "Velmora:in_2"], ["Velmora:out_1", "Velmora:out_2"])
            recorded = probe.play_and_record(tone_seconds=0.3, total_seconds=1.5)
        failures = check_audio(recorded, probe.rate, tone_end=0.3)
        return failures + check_clean_exit(run, run.close())


def check_audio(channels, rate, tone_end):
    failures = []
    for side, samples in enumerate(channels):
        if not all(math.isfinite(s) for s in samples):
            failures.append(f"output {side + 1} holds NaN or infinite samples")
            continue
        peak = max(abs(s) for s in samples)
        if peak < 1.0e-3:
            failures.append(f"output {side + 1} is silent (peak {peak:g})")
        # The default program is a reverb: it goes on after the tone (plus the plug-in's few
        # samples of latency) has ended.
        tail = samples[int((tone_end + 0.05) * rate):int((tone_end + 0.25) * rate)]
        tail_peak = max((abs(s) for s in tail), default=0.0)
        if tail_peak < 1.0e-4:
            failures.append(f"output {side + 1} has no reverb tail after the tone (peak {tail_peak:g})")
    return failures


class JackProbe:
    """A JACK client of our own through libjack: it plays a tone on one output port and records
    its two input ports, as 32-bit floats."""

    _process_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_uint32, ctypes.c_void_p)

    def __init__(self, name):
        self.name = name
        self.lib = ctypes.CDLL(ctypes.util.find_library("jack") or "libjack.so.0")
        lib = self.lib
        lib.jack_client_open.restype = ctypes.c_void_p
        lib.jack_client_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p]
        lib.jack_port_register.restype = ctypes.c_void_p
        lib.jack_port_register.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_ulong, ctypes.c_ulong]
        lib.jack_port_get_buffer.restype = ctypes.c_void_p
        lib.jack_port_get_buffer.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
        lib.jack_set_process_callback.argtypes = [ctypes.c_void_p, self._process_type, ctypes.c_void_p]
        lib.jack_get_sample_rate.restype = ctypes.c_uint32
        lib.jack_get_sample_rate.argtypes = [ctypes.c_void_p]
        lib.jack_connect.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p]
        lib.jack_port_name.restype = ctypes.c_char_p
        lib.jack_port_name.argtypes = [ctypes.c_void_p]
        for function in (lib.jack_activate, lib.jack_deactivate, lib.jack_client_close):
            function.argtypes = [ctypes.c_void_p]
        self.client = None
        self.frames_done = 0
        self.length = 0

    def __enter__(self):
        no_start_server = 0x01
        self.client = self.lib.jack_client_open(self.name.encode(), no_start_server, None)
        if not self.client:
            raise RuntimeError("no JACK server for the probe")
        self.rate = self.lib.jack_get_sample_rate(self.client)
        audio = b"32 bit float mono audio"
        is_input, is_output = 0x1, 0x2
        self.out_port = self.lib.jack_port_register(self.client, b"tone", audio, is_output, 0)
        self.in_ports = [self.lib.jack_port_register(self.client, f"record_{i}".encode(), audio, is_input, 0)
                         for i in (1, 2)]
        self._callback = self._process_type(self._process)
        self.lib.jack_set_process_callback(self.client, self._callback, None)
        if self.lib.jack_activate(self.client) != 0:
            raise RuntimeError("the probe's JACK client did not activate")
        return self

    def __exit__(self, *exc):
        self.lib.jack_deactivate(self.client)
        self.lib.jack_client_close(self.client)

    def connect(self, destinations, sources):
        own = self.lib.jack_port_name
        for destination in destinations:
            self._connect(own(self.out_port), destination.encode())
        for source, port in zip(sources, self.in_ports):
            self._connect(source.encode(), own(port))

    def _connect(self, source, destination):
        if self.lib.jack_connect(self.client, source, destination) != 0:
            raise RuntimeError(f"jack_connect {source.decode()} {destination.decode()} failed")

    def play_and_record(self, tone_seconds, total_seconds):
        """Plays a 440 Hz tone at -12 dBFS for `tone_seconds` from the first cycle after the call,
        then silence, recording until `total_seconds`; returns the two recorded channels."""
        self.length = int(total_seconds * self.rate)
        tone = array.array("f", (0.25 * math.sin(2 * math.pi * 440 * i / self.rate) if i < tone_seconds * self.rate else 0.0
                                 for i in range(self.length)))
        self.tone = (ctypes.c_float * self.length).from_buffer(tone)
        self.recorded = [(ctypes.c_float * self.length)() for _ in self.in_ports]
        self.frames_done = 0
        self.recording = True
        wait_until(lambda: self.frames_done >= self.length, total_seconds + 20, "the probe's recording")
        self.recording = False
        return [list(channel) for channel in self.recorded]

    def _process(self, frames, _):
        if not getattr(self, "recording", False) or self.frames_done >= self.length:
            out = self.lib.jack_port_get_buffer(self.out_port, frames)
            ctypes.memset(out, 0, frames * 4)
            return 0
        count = min(frames, self.length - self.frames_done)
        offset = self.frames_done * 4
        out = self.lib.jack_port_get_buffer(self.out_port, frames)
        ctypes.memset(out, 0, frames * 4)
        ctypes.memmove(out, ctypes.addressof(self.tone) + offset, count * 4)
        for port, channel in zip(self.in_ports, self.recorded):
            ctypes.memmove(ctypes.addressof(channel) + offset, self.lib.jack_port_get_buffer(port, frames), count * 4)
        self.frames_done += count
        return 0


CASES = {
    "opens_and_quits": opens_and_quits,
    "settings_survive_restart": settings_survive_restart(_closed),
    "settings_survive_sigterm": settings_survive_restart(_ended_by(signal.SIGTERM)),
    "settings_survive_sigint": settings_survive_restart(_ended_by(signal.SIGINT)),
    "plays_through_jack": plays_through_jack,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    failures = CASES[args.case](os.path.abspath(args.program), args.work)
    for failure in failures:
        print(f"FAIL: {failure}")
    print(f"{args.case}: {'failed' if failures else 'passed'} (session files in {args.work})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
