"""Velmora's window inside Ardour 7.3's own GUI (VST3 and LV2), on a private X display.

Usage: ardour_window.py --vst3 BUNDLE --lv2 BUNDLE --daw-scripts DIR --picture-tool PATH --work DIR CASE

Every case launches Ardour once and runs several checks on it (CASES): its own XSession (see
xsession.py), a private HOME with the built bundles installed as a user installs them, a
session made by ardour7-lua (ardour_session.lua, with the DAW tests' daw.lua: Velmora on a track,
its program automated), and Ardour's GUI on that session, its engine the Dummy backend. The
window is opened as a user opens it, by a double-click on Velmora in the mixer strip, and closed
as a window manager's close button closes it (WM_DELETE_WINDOW). A case fails by raising
AssertionError (or TimeoutError); screenshots and Ardour's output stay in the work folder.

What keeps Ardour's GUI free of dialogs (ARDOUR_CONFIG below): `.a7` in its config folder (no
first-run wizard), RC options hide-dummy-backend=0 and try-autostart-engine=1 with a saved
Audio/MIDI Setup state for "None (Dummy)" (no engine dialog), and the session's file, not its
folder, on the command line (no session dialog).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

from jalv_window import (KNOB_0, MOST_CONFIGURES_PER_RESIZE, POWER_PILL, choose_window_size, settle_configures,
                         size_for_percent, wait_drawn_at_size, wait_for_match)
from xsession import Picture, XSession, wait_until

ARDOUR = "/usr/lib/ardour7/ardour-7.3.0~ds0"
ARDOUR_LUA = "ardour7-lua"
VST3_SCANNER = "/usr/lib/ardour7/ardour-vst3-scanner"
# What /usr/bin/ardour sets before it runs the binary.
ARDOUR_ENV = {"GTK_PATH": "/etc/ardour7:/usr/lib/ardour7", "LD_LIBRARY_PATH": "/usr/lib/ardour7",
              "ARDOUR_DATA_PATH": "/usr/share/ardour7", "ARDOUR_CONFIG_PATH": "/etc/ardour7",
              "ARDOUR_DLL_PATH": "/usr/lib/ardour7", "VAMP_PATH": "/usr/lib/ardour7/vamp",
              "UBUNTU_MENUPROXY": ""}

RC_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device=""
               sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0"
               lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
"""

# plugin-gui-behavior: PluginGUIHide (Ardour's default: closing hides the window) or
# PluginGUIDestroyAny (closing destroys it). font-scale: the interface scale, 1024 per percent.
UI_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <UI>
    <Option name="plugin-gui-behavior" value="{behaviour}"/>
    <Option name="font-scale" value="{font_scale}"/>
  </UI>
</Ardour>
"""

# Makes the session: Velmora on a track, its program automated from REVERB to ECHO after 1 s.
SESSION_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour_session.lua")

PLUGIN_WINDOW_NAME = r"Velmora \(by"
# "*daw - Ardour" once the session is modified: with the LV2, playing the program's automation at
# load does that.
EDITOR_WINDOW_NAME = r"^\*?daw - Ardour$"



def entry_red(r, g, b):
    """Velmora's entry in the strip's processor box is filled with a gradient of dull red (Ardour's
    default theme, a plug-in before the fader); no other part of the mixer page has it (hovered,
    it turns to a greyer red, still within these bounds)."""
    return 60 <= r <= 160 and r - g >= 25 and r > 1.3 * g and abs(g - b) <= 12

# Velmora's entry at 100 % is about 150 pixels wide.
ENTRY_MOST_WIDTH = 200


def bundle_state(bundle):
    """Every file's size and modification time in a bundle."""
    return sorted((os.path.join(folder, name), os.stat(os.path.join(folder, name)).st_size,
                   os.stat(os.path.join(folder, name)).st_mtime_ns)
                  for folder, _, names in os.walk(bundle) for name in names)


# A build beside the tests may relink the plug-in while a case copies it.
BUNDLE_QUIET_SECONDS = 5


def copy_settled_bundle(source, target):
    """Copies a bundle that no build has touched for a while and that did not change during the
    copy; returns whether it did (a failed attempt leaves no target)."""
    newest = max((mtime for _, _, mtime in bundle_state(source)), default=0)
    if time.time() - newest / 1e9 < BUNDLE_QUIET_SECONDS:
        return False
    before = bundle_state(source)
    # -a keeps the times: Ardour trusts its VST3 cache only when newer than the binary.
    subprocess.run(["cp", "-a", source, target], check=True, timeout=60)
    if bundle_state(source) == before:
        return True
    shutil.rmtree(target)
    return False


def screenshot(session, window, name, attempts=3):
    """session.screenshot, taken again when ImageMagick's `import` gives no picture: it does so
    now and then while Ardour redraws the window (a truncated or empty output)."""
    for attempt in range(1, attempts + 1):
        try:
            return session.screenshot(window, name)
        except (ValueError, RuntimeError):
            if attempt == attempts:
                raise


def start_window_manager(session):
    """Starts openbox in a running session (it frames the windows already there)."""
    session.spawn(["openbox", "--sm-disable"], "openbox")
    wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in session.run("xprop", "-root", check=False), 10,
               "openbox")


# Between the click that selects Velmora's entry and the double-click that opens its window: longer
# than GTK's double-click time (250 ms), so that the three clicks are not taken as one triple click.
SELECTING_CLICK_PAUSE = 0.35
HIDE_CYCLES = 20
DESTROY_CYCLES = 50
# Ardour's resident memory may grow while the first cycles warm caches (fonts, pictures, the
# window's image); after that a leak of the window's image (1000 x 650 x 4 bytes = 2.5 MB) or of
# its peer would add megabytes every cycle. Allowed: 8 MB over the cycles after the first five,
# well under one image per three cycles, and above the allocator's noise seen (about 2 MB).
WARM_UP_CYCLES = 5
MEMORY_GROWTH_KB = 8 * 1024


class Ardour:
    """Ardour's GUI on a session with Velmora in `plugin_format` on the track "Source"."""

    def __init__(self, case):
        self.case = case
        self.session = case.session
        self.home = self.session.env["HOME"]
        self._install()
        folder = self._make_session()
        self.process = self.session.spawn([ARDOUR, os.path.join(folder, "daw.ardour")], case.next_name("ardour"),
                                          env=ARDOUR_ENV)
        self.editor = self._wait_for(lambda: self._first(EDITOR_WINDOW_NAME), 90, "Ardour's editor window")
        self.toplevel = None   # Ardour's plug-in window
        self.plugin = None     # JUCE's window inside it
        self._show_mixer()

    # --- setting up ------------------------------------------------------------------------

    def _install(self):
        vst3 = os.path.join(self.home, ".vst3", "Velmora.vst3")
        lv2 = os.path.join(self.home, ".lv2", "Velmora.lv2")
        for source, target in ((self.case.options.vst3, vst3), (self.case.options.lv2, lv2)):
            if not os.path.exists(target):
                os.makedirs(os.path.dirname(target), exist_ok=True)
                wait_until(lambda: copy_settled_bundle(source, target), 120, f"{source} to stay unchanged while copied")
        subprocess.run([VST3_SCANNER, "-q", vst3], env=dict(self.session.env, LD_LIBRARY_PATH="/usr/lib/ardour7"),
                       check=True, timeout=60, capture_output=True)
        config = os.path.join(self.home, ".config", "ardour7")
        os.makedirs(config, exist_ok=True)
        open(os.path.join(config, ".a7"), "w").close()
        with open(os.path.join(config, "config"), "w") as f:
            f.write(RC_CONFIG)
        with open(os.path.join(config, "ui_config"), "w") as f:
            f.write(UI_CONFIG.format(behaviour=self.case.behaviour, font_scale=1024 * self.case.scale_percent))

    def _make_session(self):
        folder = os.path.join(self.case.work, "sessions", self.case.next_name(self.case.plugin_format))
        shutil.rmtree(folder, ignore_errors=True)
        result = subprocess.run([ARDOUR_LUA, SESSION_SCRIPT, os.path.join(self.case.options.daw_scripts, "daw.lua"),
                                 folder, self.case.plugin_format],
                                env=dict(self.session.env, DISPLAY=""), capture_output=True, text=True, timeout=90)
        assert "velmora done" in result.stdout, f"ardour7-lua made no session:\n{result.stdout}\n{result.stderr}"
        return folder

    # --- windows ---------------------------------------------------------------------------

    def _first(self, name):
        found = self.session.search(name=name)
        return self.session.geometry(found[0]) if found else None

    def _wait_for(self, condition, timeout, what):
        def checked():
            self.assert_alive()
            return condition()
        return wait_until(checked, timeout, what)

    def assert_alive(self):
        if not self.process.running():
            raise AssertionError(f"Ardour ended ({self.process.popen.returncode}):\n{self.output_tail()}")

    def output_tail(self, lines=40):
        text = (self.process.stdout() + self.process.stderr()).splitlines()
        return "\n".join(text[-lines:])

    def focus_editor(self):
        if self.case.window_manager:
            self.session.run("xdotool", "windowactivate", "--sync", str(self.editor.id), check=False)
        self.session.run("xdotool", "windowfocus", "--sync", str(self.editor.id), check=False)

    def _show_mixer(self):
        self.focus_editor()
        self.session.key("alt+m")
        self.entry = self._wait_for(self._find_entry, 30, "Velmora's entry in the mixer strip")

    def _find_entry(self):
        """The centre, on the root window, of Velmora's entry in the processor box, or None.
        Rows where the entry's red spreads wider than an entry (the record buttons' red at a
        large interface scale) are not the entry."""
        self.editor = self.session.geometry(self.editor.id)
        picture = screenshot(self.session, self.editor.id, "mixer")
        scale = self.case.scale_percent / 100
        rows = {}
        for y in range(picture.height):
            row = picture.rgb[y * picture.width * 3:(y + 1) * picture.width * 3]
            xs = [x for x in range(picture.width) if entry_red(row[3 * x], row[3 * x + 1], row[3 * x + 2])]
            if len(xs) > 30 * scale and xs[-1] - xs[0] <= ENTRY_MOST_WIDTH * scale:
                rows[y] = (xs[0], xs[-1])
        if len(rows) < 6:
            return None
        top = min(rows)
        band = [y for y in rows if y - top < 20 * scale]
        left = min(rows[y][0] for y in band)
        right = max(rows[y][1] for y in band)
        return (self.editor.x + (left + right) // 2, self.editor.y + (min(band) + max(band)) // 2)

    def find_entry_again(self):
        """Finds the entry anew, after the editor window moved (a window manager came)."""
        self.focus_editor()
        self.entry = self._wait_for(self._find_entry, 30, "Velmora's entry in the mixer strip")

    def open_plugin_window(self):
        """Moves the mouse onto Velmora's entry, double-clicks it and waits for its window;
        returns JUCE's window.

        Without a window manager a double-click straight onto the entry often opened nothing:
        up to one in two with windows destroyed on close (Ardour alive, its tooltip for the entry
        showing, no plug-in window in the tree; never seen with openbox). A click that selects the
        entry first, as a user's hand often gives, and a pause longer than a double-click's, took
        that away. Should a double-click still open nothing, another is made up to twice, each
        with a note and a picture of the screen and the window tree in the work folder. The
        window comes within a second or two when the double-click is taken, so another is made
        after 8 s."""
        away = (self.editor.x + self.editor.width // 2, self.editor.y + self.editor.height // 2)
        attempts = 3
        for attempt in range(1, attempts + 1):
            self.session.run("xdotool", "mousemove", "--sync", str(away[0]), str(away[1]), check=False)
            # No --sync: xdotool's waits for a motion that never comes when the pointer is already there.
            self.session.run("xdotool", "mousemove", str(self.entry[0]), str(self.entry[1]), "click", "1")
            time.sleep(SELECTING_CLICK_PAUSE)
            self.session.run("xdotool", "click", "--repeat", "2", "--delay", "80", "1")
            try:
                wait = 8 if attempt < attempts else 15
                self.toplevel = self._wait_for(lambda: self._first(PLUGIN_WINDOW_NAME), wait, "Velmora's window in Ardour")
                break
            except TimeoutError:
                self.save_screen("no plug-in window")
                if attempt == attempts:
                    raise
                print(f"a double-click on Velmora's entry opened no window within {wait} s: double-clicking again")
        self.plugin = self._wait_for(self._find_plugin_window, 30, "JUCE's window inside Ardour's")
        self.opening_size = self.plugin.size
        return self.plugin

    def save_screen(self, name):
        """The whole screen and the window tree, for a look at what stood in the way."""
        stem = os.path.join(self.case.work, self.case.next_name(name))
        self.session.run("import", "-window", "root", stem + ".png", check=False)
        with open(stem + ".tree", "w") as f:
            f.write(self.session.run("xwininfo", "-root", "-tree", check=False))
        print(f"the screen and its windows: {stem}.png, {stem}.tree (X focus on {self.session.focused_window():#x})")

    def raise_plugin_window(self):
        """Brings Ardour's plug-in window to the front, as a click on it would: openbox now and then
        shows a reopened (hidden, not destroyed) window behind Ardour's editor."""
        if self.case.window_manager:
            self.session.run("xdotool", "windowactivate", "--sync", str(self.toplevel.id), check=False)
        else:
            self.session.run("xdotool", "windowraise", str(self.toplevel.id), check=False)

    def _find_plugin_window(self):
        # JUCE's window is the deepest of Ardour's plug-in windows with the plug-in's aspect ratio.
        candidates = [w for w in self.session.descendants(self.toplevel.id)
                      if w.width >= 400 and abs(w.height - w.width * 0.65) <= 1 and self.session.viewable(w.id)]
        return candidates[-1] if candidates else None

    def close_plugin_window(self):
        """Closes Ardour's plug-in window as a close button does, and waits until it is gone
        from the screen."""
        self.session.close_window(self.toplevel.id)
        self._wait_for(lambda: not self.session.search(name=PLUGIN_WINDOW_NAME), 20, "the plug-in window to close")
        self.toplevel = self.plugin = None

    def screenshot(self, name):
        return screenshot(self.session, self.plugin.id, self.case.next_name(name))

    def click(self, rect_or_point):
        point = centre(rect_or_point) if len(rect_or_point) == 4 else rect_or_point
        self.session.click(self.plugin.id, *point)

    def problems(self):
        return self.process.problems()

    def stop(self):
        self.process.stop()


def centre(rect):
    x, y, w, h = rect
    return (x + w / 2, y + h / 2)


class Case:
    """A case's session. window_manager runs openbox; xsettings runs xsettingsd at 96 dpi."""

    def __init__(self, options, plugin_format, behaviour="PluginGUIHide", window_manager=True, xsettings=True,
                 scale_percent=100, screen="1920x1080x24"):
        self.options = options
        self.plugin_format = plugin_format
        self.behaviour = behaviour
        self.window_manager = window_manager
        self.scale_percent = scale_percent
        self.work = options.work
        self.names = {}
        self.session = XSession(os.path.join(self.work, "session"), screen=screen, window_manager=window_manager,
                                xsettings_dpi=96 if xsettings else None)

    def next_name(self, stem):
        self.names[stem] = self.names.get(stem, 0) + 1
        return f"{stem}-{self.names[stem]}"

    def reference(self, name, *settings):
        path = os.path.join(self.work, f"reference {name}.png")
        subprocess.run([self.options.picture_tool, path, *settings], env=self.session.env, check=True, timeout=60)
        return Picture.load(path)


# --- checks on an open window ---------------------------------------------------------------
# Each launch of Ardour serves a run of checks; a check that fails does not stop the ones after
# it (each leaves the window open), so one run tells of every fault.

def run_checks(ardour, checks):
    failures = []
    for check in checks:
        started = time.monotonic()
        try:
            check(ardour)
            print(f"{check.__name__}: passed in {time.monotonic() - started:.0f} s", flush=True)
        except (AssertionError, TimeoutError) as error:
            print(f"{check.__name__}: FAILED after {time.monotonic() - started:.0f} s: {error}", flush=True)
            failures.append(f"{check.__name__}: {error}")
        ardour.assert_alive()
    assert not failures, "\n".join(failures)


def opens_at_base_size(ardour):
    """Velmora's window opens in Ardour's at 1000 x 650 and looks as the editor rig paints it."""
    assert ardour.plugin.size == (1000, 650), f"opened at {ardour.plugin.size}"
    wait_for_match(lambda: ardour.screenshot("open"), ardour.case.reference("default"), "the opened window")


# The row of program buttons, base-layout pixels.
PROGRAM_ROW = (0, 93, 1000, 33)
ECHO = 4


def host_parameter_change(ardour):
    """A parameter Ardour changes while the window is open shows at the window's next refresh:
    the transport rolls over the session's automation of the program (REVERB, then ECHO from
    1 s on), and the lit program button moves from REVERB to ECHO."""
    default = ardour.case.reference("default").crop_base(*PROGRAM_ROW)
    echo = ardour.case.reference("echo", f"program={ECHO}").crop_base(*PROGRAM_ROW)
    assert not echo.matches(default), "the editor rig draws the program buttons alike for REVERB and ECHO"
    wait_for_match(lambda: ardour.screenshot("program before").crop_base(*PROGRAM_ROW), default,
                   "the program buttons before the transport rolls")
    ardour.session.key("space")   # the X focus is on Ardour's plug-in window, which passes it on
    try:
        wait_for_match(lambda: ardour.screenshot("program after").crop_base(*PROGRAM_ROW), echo,
                       "the program buttons after Ardour's automation chose ECHO", timeout=15)
    finally:
        ardour.session.key("space")


# Ardour 7.3 takes a plug-in's request for a smaller window as its window's new minimum size but
# keeps the window's size (a resizable GTK window does not shrink by itself) and hands that size
# back to the plug-in; a user then drags the window smaller. With a VST3 the minimum never goes
# below the size the plug-in's view had when the window opened: there Velmora can only fill
# Ardour's window. See README, Known host issues.
def scaled_size(ardour, percent):
    """Velmora's window at `percent` of its base size at Ardour's interface scale."""
    return tuple(v * ardour.case.scale_percent // 100 for v in size_for_percent(percent))


def smallest_ardour_allows(ardour, size):
    if ardour.case.plugin_format == "VST3":
        return tuple(max(a, b) for a, b in zip(size, ardour.opening_size))
    return size


def size_menu(ardour):
    """Each item of the size menu gives Velmora's window, and Ardour's socket around it, that
    size (smaller sizes after a user's resize of Ardour's window down to its new minimum), each
    in a few configure steps, not a run of them."""
    failures = []
    for percent in [125, 50, 200, 75, 150, 100]:
        failure = choose_size_and_wait(ardour, percent)
        if failure:
            failures.append(f"{percent} %: {failure}")
    assert not failures, "\n".join(failures)


def choose_size_and_wait(ardour, percent):
    """Chooses a size from the menu and, when Ardour's window does not shrink by itself, drags
    it down to its minimum as a user would; returns what went wrong, or None."""
    session = ardour.session
    wanted = scaled_size(ardour, percent)
    expected = smallest_ardour_allows(ardour, wanted)
    toolbar = ardour.toplevel.height - ardour.plugin.height
    before = session.geometry(ardour.plugin.id).size
    watch = session.watch_configure(ardour.plugin.id)
    failure = None
    try:
        choose_window_size(ardour, percent)
        if expected[0] < before[0]:
            minimum = (expected[0], expected[1] + toolbar)
            wait_until(lambda: session.minimum_size(ardour.toplevel.id) == minimum, 10,
                       f"Ardour's window to take the minimum size {minimum} (it has "
                       f"{session.minimum_size(ardour.toplevel.id)})")
            session.run("xdotool", "windowsize", "--sync", str(ardour.toplevel.id), *map(str, minimum), check=False)
        session.wait_for_size(ardour.plugin.id, expected)
    except (AssertionError, TimeoutError) as error:
        failure = str(error)
    finally:
        settle_configures(watch)
        sizes = watch.sizes()
        watch.stop()
    ardour.toplevel = session.geometry(ardour.toplevel.id)
    ardour.plugin = session.geometry(ardour.plugin.id)
    socket = session.geometry(session.descendants(ardour.toplevel.id)[0].id)
    print(f"{percent} %: {len(sizes)} ConfigureNotify events on Velmora's window, sizes {sizes}; Velmora's window "
          f"{ardour.plugin.size}, Ardour's socket {socket.size}, its window {ardour.toplevel.size}"
          + (f" (Ardour 7.3 keeps a VST3's window at least {ardour.opening_size})" if expected != wanted else ""))
    if not failure and ardour.plugin.size != expected:
        failure = f"Velmora's window ended at {ardour.plugin.size}"
    if not failure and socket.size != ardour.plugin.size:
        failure = f"Velmora's window {ardour.plugin.size} does not fill Ardour's socket {socket.size}"
    if not failure:
        try:
            wait_drawn_at_size(ardour, f"{percent} % chosen")
        except AssertionError as error:
            failure = str(error)
    if len(sizes) > MOST_CONFIGURES_PER_RESIZE:
        failure = (failure + "; " if failure else "") + f"a run of {len(sizes)} resizes (sizes {sizes})"
    return failure


# The primary clock in Ardour's editor toolbar, relative to the editor window at 100 % (it
# shows bars and beats, whose ticks change many times a second while the transport rolls).
CLOCK = (506, 33, 148, 20)
# Velmora's preset box's left arrow: a click steps the preset and opens no menu.
PRESET_ARROW = (341, 46)


def clock_picture(ardour):
    x, y, w, h = CLOCK
    s = ardour.case.scale_percent / 100
    path = os.path.join(ardour.case.work, "clock.png")
    ardour.session.run("import", "-window", "root", "-crop",
                       f"{round(w * s)}x{round(h * s)}+{ardour.editor.x + round(x * s)}+{ardour.editor.y + round(y * s)}", path)
    return Picture.load(path)


def rolling(ardour, timeout=3):
    """Whether Ardour's transport rolls: its clock changes within `timeout` seconds."""
    first = clock_picture(ardour)
    try:
        wait_until(lambda: clock_picture(ardour).rgb != first.rgb, timeout, "the clock to move")
        return True
    except TimeoutError:
        return False


def space_toggles_transport(ardour):
    """Presses space twice; returns what went wrong, or None when the transport started and stopped."""
    ardour.session.key("space")
    if not rolling(ardour):
        return "space did not start the transport"
    ardour.session.key("space")
    try:
        wait_until(lambda: not rolling(ardour, timeout=0.5), 5, "the transport to stop")
    except TimeoutError:
        return "space started the transport but did not stop it"
    return None


def space_after_clicks(ardour):
    """After a click on a knob, a pill button or the preset box in Velmora's window, the space bar
    still starts and stops Ardour's transport (it does with the editor focused: checked first)."""
    case = ardour.case
    # Ardour's editor toolbar stays in sight: the plug-in window moves below it.
    ardour.session.run("xdotool", "windowmove", "--sync", str(ardour.toplevel.id), str(ardour.editor.x),
                       str(ardour.editor.y + round(120 * case.scale_percent / 100)), check=False)
    ardour.focus_editor()
    failure = space_toggles_transport(ardour)
    assert failure is None, f"with Ardour's editor focused: {failure} (the test cannot see the transport)"
    failures = []
    for what, target in (("a knob", centre(KNOB_0)), ("a pill button", centre(POWER_PILL)),
                         ("the preset box", PRESET_ARROW)):
        ardour.click(target)
        failure = space_toggles_transport(ardour)
        print(f"after a click on {what}: {failure or 'space starts and stops the transport'}")
        if failure:
            failures.append(f"after a click on {what}: {failure} (X focus on {ardour.session.focused_window():#x}, "
                            f"Velmora's window {ardour.plugin.id:#x}, Ardour's {ardour.toplevel.id:#x})")
    assert not failures, "\n".join(failures)


def share_of_doubled_blocks(picture):
    """The share of 2 x 2 pixel blocks whose four pixels are the same: near 1 for a picture
    painted at half size and doubled, much lower for one painted at full size."""
    same = total = 0
    row = picture.width * 3
    for y in range(0, picture.height - 1, 2):
        for x in range(0, picture.width - 1, 2):
            a = y * row + x * 3
            top = picture.rgb[a:a + 6]
            bottom = picture.rgb[a + row:a + row + 6]
            total += 1
            same += top == bottom and top[:3] == top[3:]
    return same / total


# Velmora's panel doubled from 1000 x 650 has all 2 x 2 blocks even; painted at 2000 x 1300 its
# brushed metal, text and knobs leave few even: the sharp window measured 8.3 %.
MOST_DOUBLED_SHARE = 0.9


def opens_sharp_at_200(ardour):
    """At Ardour's 200 % interface scale Velmora's window opens at 2000 x 1300, painted sharp."""
    assert ardour.plugin.size == (2000, 1300), f"opened at {ardour.plugin.size} at 200 %"
    wait_drawn_at_size(ardour, "opened at 200 %")
    picture = ardour.screenshot("scaled")
    doubled = share_of_doubled_blocks(picture)
    print(f"{100 * doubled:.1f} % of 2 x 2 blocks even (bound {100 * MOST_DOUBLED_SHARE} %)")
    assert doubled < MOST_DOUBLED_SHARE, f"the window is a doubled picture: {100 * doubled:.1f} % of 2 x 2 blocks even"


# The screen the 200 % case is about; it runs on a larger one so that every size shows whole.
SMALL_SCREEN = (1920, 1080)


def outer_size(session, window):
    """A window's size with the window manager's frame (_NET_FRAME_EXTENTS: left, right, top, bottom)."""
    geometry = session.geometry(window)
    found = re.search(r"= (\d+), (\d+), (\d+), (\d+)", session.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS",
                                                                   check=False))
    left, right, top, bottom = (int(v) for v in found.groups()) if found else (0, 0, 0, 0)
    return (geometry.width + left + right, geometry.height + top + bottom)


def smaller_sizes_fit_the_screen(ardour):
    """From 2000 x 1300, the size menu's 75 % and then 50 % give Velmora's window that size and
    Ardour's window around it, frame and all, fits a 1920 x 1080 screen (with a VST3, Ardour 7.3
    keeps the window at its opening size: Velmora must fill it)."""
    failures = []
    for percent in (75, 50):
        failure = choose_size_and_wait(ardour, percent)
        outer = outer_size(ardour.session, ardour.toplevel.id)
        fits = outer[0] <= SMALL_SCREEN[0] and outer[1] <= SMALL_SCREEN[1]
        print(f"{percent} %: Ardour's plug-in window with its frame {outer}: "
              f"{'fits' if fits else 'does not fit'} {SMALL_SCREEN}")
        if not fits and smallest_ardour_allows(ardour, scaled_size(ardour, percent)) == scaled_size(ardour, percent):
            failure = (failure + "; " if failure else "") + f"Ardour's plug-in window {outer} does not fit {SMALL_SCREEN}"
        if failure:
            failures.append(f"{percent} %: {failure}")
    assert not failures, "\n".join(failures)


# --- launches ----------------------------------------------------------------------------------

def checks_on_one_window(*checks):
    def run(case):
        ardour = Ardour(case)
        ardour.open_plugin_window()
        run_checks(ardour, checks)
    run.__doc__ = "Opens Velmora's window once and runs " + ", ".join(check.__name__ for check in checks)
    return run


def open_close_cycles(ardour, cycles, check_memory, phase):
    """Velmora's window closes and reopens `cycles` times: Ardour lives on, the window shows
    painted at 1000 x 650 every time, Ardour prints no X error or JUCE assertion, and (with
    windows hidden, not destroyed) its memory stays flat."""
    memory = []
    for cycle in range(1, cycles + 1):
        try:
            plugin = ardour.open_plugin_window()
            assert plugin.size == (1000, 650), f"opened at {plugin.size}"
            ardour.raise_plugin_window()
            wait_drawn_at_size(ardour, "opened")
            ardour.close_plugin_window()
        except (AssertionError, TimeoutError) as error:
            ardour.save_screen("failed cycle")
            raise AssertionError(f"{phase}, cycle {cycle} of {cycles}: {error}") from None
        memory.append(ardour.process.memory_kb())
    print(f"{phase}: VmRSS by cycle (kB):", memory, flush=True)
    problems = ardour.problems()
    assert not problems, f"{phase}: Ardour printed:\n" + "\n".join(problems)
    if check_memory:
        growth = memory[-1] - memory[WARM_UP_CYCLES - 1]
        assert growth <= MEMORY_GROWTH_KB, (f"{phase}: Ardour grew by {growth} kB over cycles {WARM_UP_CYCLES}.."
                                            f"{cycles} (bound {MEMORY_GROWTH_KB} kB): {memory}")


def cycles_without_then_with_window_manager(cycles, check_memory):
    def run(case):
        """Closing and reopening cycles with no window manager, then with openbox started in
        the same session (it frames Ardour's windows; the destroy crash needed its frames)."""
        ardour = Ardour(case)
        open_close_cycles(ardour, cycles, check_memory, "no window manager")
        start_window_manager(case.session)
        case.window_manager = True
        wait_until(lambda: outer_size(case.session, ardour.editor.id) != ardour.editor.size, 10,
                   "openbox to frame Ardour's editor")
        ardour.find_entry_again()
        open_close_cycles(ardour, cycles, check_memory, "openbox")
    return run


# Every launch starts with no window manager where the cycles run; the window manager comes later.
CASES = {
    # A screen the 200 % size fits on, so that every size shows whole.
    "window": (checks_on_one_window(opens_at_base_size, host_parameter_change, space_after_clicks, size_menu),
               dict(screen="2560x1600x24")),
    "scale_200": (checks_on_one_window(opens_sharp_at_200, smaller_sizes_fit_the_screen),
                  dict(scale_percent=200, screen="2560x1600x24")),
    "hide_cycles": (cycles_without_then_with_window_manager(HIDE_CYCLES, True),
                    dict(window_manager=False, xsettings=False)),
    "destroy_cycles": (cycles_without_then_with_window_manager(DESTROY_CYCLES, False),
                       dict(behaviour="PluginGUIDestroyAny", window_manager=False)),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vst3", required=True, help="the built Velmora.vst3")
    parser.add_argument("--lv2", required=True, help="the built Velmora.lv2")
    parser.add_argument("--daw-scripts", required=True, help="tests/daw, with daw.lua")
    parser.add_argument("--picture-tool", required=True, help="the window_picture program")
    parser.add_argument("--work", required=True, help="a folder for screenshots and logs")
    parser.add_argument("format", choices=["VST3", "LV2"])
    parser.add_argument("case", choices=sorted(CASES))
    options = parser.parse_args()
    shutil.rmtree(options.work, ignore_errors=True)
    os.makedirs(options.work)
    run, settings = CASES[options.case]
    case = Case(options, options.format, **settings)
    started = time.monotonic()
    try:
        with case.session:
            run(case)
    except (AssertionError, TimeoutError) as error:
        print(f"FAILED {options.format} {options.case} after {time.monotonic() - started:.0f} s: {error}\n"
              f"(screenshots and logs in {options.work})", file=sys.stderr)
        return 1
    print(f"passed {options.format} {options.case} in {time.monotonic() - started:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
