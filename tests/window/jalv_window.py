"""Velmora's LV2 window inside jalv.gtk3, on a private X display and dummy JACK server.

Usage: jalv_window.py --jalv PATH --lv2-dir DIR --picture-tool PATH --work DIR CASE

Every case starts its own XSession (see xsession.py) and jalv with LV2_PATH at a copy of the
built bundle and a private HOME. CASES lists them; a case fails by raising AssertionError (or
TimeoutError), and its screenshots and the hosts' output stay in the work folder.

What jalv.gtk3 1.6.6 does that the cases rely on: it embeds the window through suil's X11-in-GTK3
wrapper (jalv's window > socket > plug > Velmora's X window, which carries jalv's process id
too); it passes no ui:scaleFactor; it cannot hide and show a plug-in's window again (closing
the window quits jalv); it reads no commands and shows no controls beside a plug-in's window;
it lists presets in no fixed order, after "Save Preset..." and "Delete Current Preset...";
F10 opens its menu bar while it has the keyboard.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

from xsession import DEFAULT_SCREEN, Picture, XSession, wait_until

URI = "https://tarne.audio/plugins/velmora"

# The size menu's items, top to bottom, and the window size each gives.
SIZE_MENU = [50, 75, 100, 125, 150, 200]


def size_for_percent(percent):
    return (percent * 10, percent * 650 // 100)


# Controls, as base-layout rectangles (x, y, width, height) at 1000 x 650.
SIZE_PILL = (648.9, 28.3, 38.6, 34.7)
PRESET_BOX = (326, 29.6, 317.7, 33.4)
PRESET_NAME = (356, 29.6, 257.7, 33.4)   # the box without its arrows
KNOB_0 = (48, 242, 132, 192)
MIX_KNOB = (374, 515, 100, 115)
POWER_PILL = (863, 535, 95, 42)
EMPTY_PANEL_POINT = (940, 400)          # no control there

# A resize from the size menu may take a few steps (the plug-in's request, the host's answer, the
# embedding socket following); jalv shows one or two, a feedback loop between plug-in and host
# runs on for dozens.
MOST_CONFIGURES_PER_RESIZE = 6

OPEN_CLOSE_CYCLES = 20

JUCE_MENU_DEAF_SECONDS = 0.3

# A window drawn whole at its size, scaled down to LAYOUT_CHECK_SIZE, is within 5 levels (mean) of
# the editor rig's 100 % picture scaled the same way at every size (the difference is only the
# resampling); one that still shows its previous size's layout, cropped or with an undrawn part,
# is 30 levels and more away.
LAYOUT_CHECK_SIZE = (500, 325)
LAYOUT_MEAN_BOUND = 12.0


def centre(rect):
    x, y, w, h = rect
    return (x + w / 2, y + h / 2)


HELD_CLICK_SECONDS = 0.1


def has_plugin_shape(geometry):
    return abs(geometry.height - geometry.width * 0.65) <= 1


class Jalv:
    """One jalv.gtk3 process showing Velmora's window."""

    def __init__(self, case, args=(), env=None):
        self.case = case
        self.session = case.session
        self.process = case.session.spawn([case.options.jalv, *args, URI], case.next_name("jalv"),
                                          env=dict(case.jalv_env(), **(env or {})))
        self.window = wait_until(self._find_jalv_window, 40, "jalv's window")
        self.plugin = wait_until(self._find_plugin_window, 30, "Velmora's window inside jalv's")

    def _assert_running(self):
        if not self.process.running():
            raise AssertionError(f"jalv ended ({self.process.popen.returncode}): {self.process.stderr()}")

    def _find_jalv_window(self):
        # jalv's top-level window is the largest of those it owns: it holds the others. Until it
        # is up, only jalv's small helper windows and Velmora's own window (which carries jalv's
        # process id too) may be there; jalv's is taller than Velmora's shape by its menu bar.
        self._assert_running()
        windows = [g for w in self.session.search(pid=self.process.pid) if (g := self.session.geometry(w))
                   and g.width >= 400 and not has_plugin_shape(g)]
        return max(windows, key=lambda g: g.width * g.height) if windows else None

    def _find_plugin_window(self):
        # JUCE's window is the deepest of jalv's windows with the plug-in's aspect ratio.
        self._assert_running()
        candidates = [w for w in self.session.descendants(self.window.id)
                      if w.width >= 400 and has_plugin_shape(w) and self.session.viewable(w.id)]
        return candidates[-1] if candidates else None

    def screenshot(self, name):
        return self.session.screenshot(self.plugin.id, self.case.next_name(name))

    def wait_painted(self, name):
        """Waits until the window shows a painting (the panel has thousands of colours, an
        unpainted window one or two) and returns its picture."""
        return wait_until(lambda: (picture := self.screenshot(name)).distinct_colours() > 1000 and picture, 10,
                          "Velmora's window to be painted")

    def click(self, rect_or_point):
        point = centre(rect_or_point) if len(rect_or_point) == 4 else rect_or_point
        self.session.click(self.plugin.id, *point)

    def focus(self):
        """Gives jalv's window the X focus, as a click on its title bar would."""
        if self.case.environment == "wm":
            self.session.run("xdotool", "windowactivate", "--sync", str(self.window.id))
        else:
            self.session.run("xdotool", "windowfocus", "--sync", str(self.window.id))

    def close(self):
        """Closes jalv's window as the window manager does (Alt+F4 under openbox) or, without a
        window manager, with the same WM_DELETE_WINDOW message, and checks that jalv then ends
        with 0 and printed no X error or JUCE assertion."""
        if self.case.environment == "wm":
            self.focus()
            self.session.key("alt+F4")
        else:
            self.session.close_window(self.window.id)
        try:
            code = self.process.wait(20)
        except subprocess.TimeoutExpired:
            raise AssertionError("jalv did not quit within 20 s of its window's closing") from None
        assert code == 0, f"jalv exited with {code}: {self.process.stderr()[-3000:]}"
        problems = self.process.problems()
        assert not problems, "jalv printed:\n" + "\n".join(problems)

    def assert_size(self, size, what):
        """Velmora's window gets `size`, and jalv's window fits around it: as wide, and as high
        but for jalv's menu bar above it."""
        try:
            self.session.wait_for_size(self.plugin.id, size)
        except TimeoutError as error:
            raise AssertionError(f"{what}: Velmora's window is not {size[0]} x {size[1]}: {error}") from None
        try:
            wait_until(lambda: self._fits_around(size), 10, "jalv's window to fit around Velmora's")
        except TimeoutError:
            window, plugin = (self.session.geometry(w) for w in (self.window.id, self.plugin.id))
            raise AssertionError(f"{what}: jalv's window ({window.width} x {window.height}) does not fit around "
                                 f"Velmora's {size[0]} x {size[1]} and a menu bar of {plugin.y - window.y} "
                                 "pixels") from None

    def menu_bar(self):
        return self.session.geometry(self.plugin.id).y - self.session.geometry(self.window.id).y

    def assert_requested(self, size, what):
        """Velmora asked jalv for `size`: jalv makes it its window's minimum, with the menu bar."""
        wanted = lambda: (size[0], size[1] + self.menu_bar())
        try:
            wait_until(lambda: self.session.minimum_size(self.window.id) == wanted(), 10, "jalv's minimum size")
        except TimeoutError:
            raise AssertionError(f"{what}: jalv's window has the minimum size {self.session.minimum_size(self.window.id)}, "
                                 f"not {wanted()}: Velmora asked for another size") from None

    def resize_to_minimum(self):
        """Makes jalv's window as small as it allows, as a user dragging its corner would."""
        width, height = self.session.minimum_size(self.window.id)
        self.session.run("xdotool", "windowsize", "--sync", str(self.window.id), str(width), str(height))

    def _fits_around(self, size):
        window, plugin = self.session.geometry(self.window.id), self.session.geometry(self.plugin.id)
        menu_bar = plugin.y - window.y
        return window.size == (size[0], size[1] + menu_bar) and plugin.x == window.x

    def menu_opens_on(self, *keys):
        """Presses keys and returns the menu window they open, or None."""
        before = {w.id for w in self.session.popups()}
        self.session.key(*keys)
        try:
            return wait_until(lambda: [w for w in self.session.popups() if w.id not in before], 3, "a menu")[0]
        except TimeoutError:
            return None

    def choose_preset(self, *keys):
        """Opens jalv's Presets menu from the keyboard (F10, then Right) and chooses the item the
        keys lead to (nothing is selected at first: Down goes to "Save Preset...", a third Down
        to the first preset, Up to the last)."""
        self.focus()
        menu = self.menu_opens_on("F10")
        assert menu, "F10 opens no menu in jalv's window"
        self.session.key("Right", *keys, "Return")
        wait_until(lambda: not self.session.viewable(menu.id), 10, "jalv's menu to close")


class Case:
    """A case's session: environment "wm" runs openbox and xsettingsd, "bare" neither; a dpi
    other than 96 sets Xft.dpi through both X resources and xsettingsd."""

    def __init__(self, options, environment="wm", dpi=96, extra_env=None, screen=DEFAULT_SCREEN):
        self.options = options
        self.environment = environment
        self.work = options.work
        self.names = {}
        self.extra_env = extra_env or {}
        self.lv2_path = snapshot_bundle(options.lv2_dir, os.path.join(self.work, "built"))
        self.session = XSession(os.path.join(self.work, "session"), screen=screen, window_manager=environment == "wm",
                                xsettings_dpi=dpi if environment == "wm" or dpi != 96 else None,
                                xrdb_dpi=dpi if dpi != 96 else None, jack=True)

    def next_name(self, stem):
        self.names[stem] = self.names.get(stem, 0) + 1
        return f"{stem}-{self.names[stem]}"

    def jalv_env(self):
        return dict({"LV2_PATH": self.lv2_path}, **self.extra_env)

    def paint(self, *args):
        """Runs the window_picture tool on the session's display (the framework opens one even
        when it draws nothing on it) and returns what it prints."""
        return subprocess.run([self.options.picture_tool, *args], env=self.session.env, check=True,
                              capture_output=True, text=True, timeout=120).stdout

    def reference(self, name, *settings):
        """The editor rig's picture of the window at 100 % with the given settings."""
        path = os.path.join(self.work, f"reference {name}.png")
        self.paint(path, *settings)
        return Picture.load(path)

    def preset_references(self):
        """The editor rig's picture of the window for each factory preset, by name."""
        folder = os.path.join(self.work, "preset references")
        self.paint("--every-preset", folder)
        return {name[:-4]: Picture.load(os.path.join(folder, name)) for name in sorted(os.listdir(folder))}


def snapshot_bundle(lv2_dir, folder):
    """Copies the built Velmora.lv2 into the case's folder (a build running beside the tests
    relinks the one in the build folder) and returns the folder for LV2_PATH."""
    shutil.copytree(os.path.join(lv2_dir, "Velmora.lv2"), os.path.join(folder, "Velmora.lv2"))
    return folder


def assert_matches(seen, expected, what):
    difference = expected.difference(seen)
    print(f"{what}: {difference}")
    assert difference.matches(), f"{what} does not match the editor rig's picture: {difference}"


def wait_for_match(take, expected, what, timeout=10):
    """Takes pictures until one matches `expected` (the window paints changes at its next
    refresh), and fails with the last picture's difference when none does."""
    last = []

    def matched():
        last[:] = [take()]
        return expected.matches(last[0])
    try:
        wait_until(matched, timeout, what)
    except TimeoutError:
        pass
    assert_matches(last[0], expected, what)


# --- cases -----------------------------------------------------------------------------------

def opens_at_base_size(case):
    """The window opens in jalv's at 1000 x 650 at 96 dpi and looks as the editor rig paints it."""
    jalv = Jalv(case)
    jalv.assert_size((1000, 650), "opened")
    wait_for_match(lambda: jalv.screenshot("open"), case.reference("default"), "the opened window")
    jalv.close()


def size_menu(case):
    """Each item of the size menu gives Velmora's window, and jalv's around it, that size, each
    in a few configure steps, not a run of them.

    Velmora's request reaches jalv as its window's minimum size. jalv 1.6.6 grows its window to a
    larger request but keeps its size on a smaller one (a resizable GTK window does not shrink by
    itself) and hands its size back to Velmora; a smaller size then takes a resize by the user,
    which the test makes as one would, down to jalv's new minimum."""
    jalv = Jalv(case)
    jalv.assert_size((1000, 650), "opened")
    failures = []
    for percent in [125, 50, 200, 75, 150, 100]:
        size = size_for_percent(percent)
        watch = jalv.session.watch_configure(jalv.plugin.id)
        before = jalv.session.geometry(jalv.plugin.id).size
        try:
            choose_size_in_jalv(jalv, percent)
        except (AssertionError, TimeoutError) as error:
            failures.append(str(error))
        finally:
            settle_configures(watch)
            sizes = watch.sizes()
            watch.stop()
        print(f"{percent} %: {len(sizes)} ConfigureNotify events on Velmora's window, sizes {sizes}")
        if len(sizes) > MOST_CONFIGURES_PER_RESIZE + (2 if size < before else 0):
            failures.append(f"{percent} %: a run of {len(sizes)} resizes (sizes {sizes})")
    assert not failures, "\n".join(failures)
    jalv.close()


def layout_reference(case):
    """The editor rig's default picture at LAYOUT_CHECK_SIZE, made once for a case."""
    if not hasattr(case, "layout_picture"):
        case.layout_picture = case.reference("default").resized(*LAYOUT_CHECK_SIZE)
    return case.layout_picture


def choose_size_in_jalv(jalv, percent):
    """Chooses a size from the size menu and checks that Velmora asks jalv for it and gets it,
    drawn whole; a smaller size takes a resize of jalv's window by hand (see size_menu)."""
    size = size_for_percent(percent)
    before = jalv.session.geometry(jalv.plugin.id).size
    choose_window_size(jalv, percent)
    jalv.assert_requested(size, f"{percent} % chosen")
    if size < before:
        jalv.resize_to_minimum()
    jalv.assert_size(size, f"{percent} % chosen")
    wait_drawn_at_size(jalv, f"{percent} % chosen")


def wait_drawn_at_size(jalv, what):
    """Waits until Velmora's window shows its whole panel laid out for the window's size (works
    for any host object with session, plugin, case and screenshot, as Jalv has)."""
    expected = layout_reference(jalv.case)
    last = []

    def drawn():
        last[:] = [expected.difference(jalv.screenshot("layout").resized(*LAYOUT_CHECK_SIZE))]
        return last[0].mean <= LAYOUT_MEAN_BOUND
    try:
        wait_until(drawn, 10, "the window to be drawn at its size")
    except TimeoutError:
        size = jalv.session.geometry(jalv.plugin.id).size
        raise AssertionError(f"{what}: Velmora's window is not drawn whole at its size {size}: "
                             f"mean difference {last[0].mean:.1f} levels from the editor rig's picture "
                             f"scaled alike (bound {LAYOUT_MEAN_BOUND})") from None


def choose_window_size(jalv, percent):
    """Clicks the size pill and then the menu item for `percent`. The framework's menu now and then
    closes by itself at once when it opens just after a resize of the host's window (seen under
    load in both hosts); the pill is then clicked once more, with a note, as a user would."""
    wait_drawn_at_size(jalv, "before the size menu")
    for attempt in (1, 2):
        menu = open_size_menu(jalv)
        try:
            hover_size_item(jalv, menu, percent)
            break
        except MenuClosed:
            if attempt == 2:
                raise AssertionError("the size menu closed by itself twice before an item was chosen") from None
            print("NOTE: the size menu closed by itself before an item was chosen; clicking the pill again")
    session = jalv.session
    held_click(session)
    try:
        wait_until(lambda: not session.viewable(menu.id), 3, "the size menu to close")
    except TimeoutError:
        # Seen now and then under load: the menu, its item lit, lets a click pass. A user clicks again.
        print("NOTE: the size menu took no click on its lit item; clicking again")
        held_click(session)
        wait_until(lambda: not session.viewable(menu.id), 10, "the size menu to close")


def held_click(session):
    """A click of the left button held for a moment, as a hand makes it: the framework's menus
    follow the button by polling it, and xdotool's own click is over within a millisecond."""
    session.run("xdotool", "mousedown", "1")
    time.sleep(HELD_CLICK_SECONDS)
    session.run("xdotool", "mouseup", "1")


class MenuClosed(Exception):
    """A menu left the screen before anything in it was chosen."""


def hover_size_item(jalv, menu, percent):
    """Moves the mouse onto the menu's item for `percent`, waits until the menu lights it and
    until the menu takes clicks; raises MenuClosed if the menu leaves the screen meanwhile."""
    session = jalv.session
    seen_at = time.monotonic()

    def picture():
        if not session.viewable(menu.id):
            raise MenuClosed()
        return session.screenshot(menu.id, jalv.case.next_name("size menu")).rgb
    # Six items of equal height fill the menu but for a thin border.
    item_y = menu.y + round(menu.height * (SIZE_MENU.index(percent) + 0.5) / len(SIZE_MENU))
    try:
        unhovered = picture()
        session.run("xdotool", "mousemove", "--sync", str(menu.x + menu.width // 2), str(item_y))
        wait_until(lambda: picture() != unhovered, 10, "the size menu to light the item under the mouse")
    except AssertionError:
        if not session.viewable(menu.id):
            raise MenuClosed() from None
        raise
    # The framework's menus take no click in their first quarter second (so that the click that
    # opened them cannot choose an item).
    wait_until(lambda: time.monotonic() - seen_at > JUCE_MENU_DEAF_SECONDS, 1, "the menu to take clicks")
    if not session.viewable(menu.id):
        raise MenuClosed()


def open_size_menu(jalv):
    """Clicks the size pill and returns the menu's Window. A click that opens no menu is made
    once more, with a note in the output: seen now and then on the first click after jalv's
    window was made smaller by hand."""
    session = jalv.session
    for attempt in (1, 2):
        before = {w.id for w in session.popups()}
        jalv.click(SIZE_PILL)
        try:
            return wait_until(lambda: [w for w in session.popups() if w.id not in before], 5, "the size menu")[0]
        except TimeoutError:
            if attempt == 2:
                raise
            print("NOTE: a click on the size pill opened no menu; clicking again")


def settle_configures(watch, quiet_seconds=0.5):
    """Waits until a watched window has had no configure event for a while, or has had so many
    that it is plainly in a loop."""
    last = [len(watch.sizes()), time.monotonic()]

    def quiet():
        count = len(watch.sizes())
        if count != last[0]:
            last[:] = [count, time.monotonic()]
        return time.monotonic() - last[1] > quiet_seconds or count > 4 * MOST_CONFIGURES_PER_RESIZE
    wait_until(quiet, 20, "the resizes to stop")


def open_close_cycles(case):
    """jalv starts and quits 20 times with Velmora's window: every time the window shows painted
    at 1000 x 650, jalv exits with 0 and prints no X error or JUCE assertion."""
    for cycle in range(1, OPEN_CLOSE_CYCLES + 1):
        jalv = Jalv(case)
        try:
            jalv.assert_size((1000, 650), f"cycle {cycle}")
            jalv.wait_painted("cycle")
            jalv.close()
        except (AssertionError, TimeoutError) as error:
            raise AssertionError(f"cycle {cycle}: {error}") from None
        finally:
            jalv.process.stop()


def host_parameter_change(case):
    """A parameter the host changes while the window is open shows at the window's next refresh.

    jalv.gtk3 shows no controls of its own beside a plug-in's window and reads no commands, and
    Velmora's parameters are LV2 parameters, not control ports, so the one way jalv changes one
    while the window is open is a preset: here a preset in the private HOME holding the default
    settings but MIX, the only preset of a copy of the bundle without the factory presets (so that
    it is the first item of jalv's Presets menu)."""
    case.lv2_path = stage_bundle_with_one_preset(case, "Host sets MIX", "mix=0.75")
    jalv = Jalv(case)
    jalv.assert_size((1000, 650), "opened")
    default, expected = case.reference("default"), case.reference("mix 0.75", "mix=0.75")
    assert not expected.crop_base(*MIX_KNOB).matches(default.crop_base(*MIX_KNOB)), \
        "the editor rig draws the MIX knob at 0.75 as at its default"
    wait_for_match(lambda: jalv.screenshot("before").crop_base(*MIX_KNOB), default.crop_base(*MIX_KNOB),
                   "the MIX knob before the change")
    jalv.choose_preset("Down", "Down", "Down")
    wait_for_match(lambda: jalv.screenshot("after").crop_base(*MIX_KNOB), expected.crop_base(*MIX_KNOB),
                   "the MIX knob after the host's change")
    jalv.close()


def stage_bundle_with_one_preset(case, label, *settings):
    """Makes a folder for LV2_PATH with Velmora.lv2 but its factory presets, and one preset
    made by the plug-in's own code; returns the folder."""
    folder = os.path.join(case.work, "lv2")
    built = os.path.join(case.lv2_path, "Velmora.lv2")
    bundle = os.path.join(folder, "Velmora.lv2")
    shutil.copytree(built, bundle, ignore=shutil.ignore_patterns("manifest.ttl", "presets.ttl"))
    with open(os.path.join(built, "manifest.ttl")) as f:
        manifest = f.read().split("# Factory presets")[0]
    state = state_string(case, label, *settings)
    preset = f"{URI}/presets/window-test"
    description = (f"<{preset}>\n\ta pset:Preset ;\n\tlv2:appliesTo <{URI}> ;\n\trdfs:label \"{label}\" ;\n")
    with open(os.path.join(bundle, "manifest.ttl"), "w") as f:
        f.write(manifest + description + "\trdfs:seeAlso <presets.ttl> .\n")
    with open(os.path.join(bundle, "presets.ttl"), "w") as f:
        f.write("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
                + description + f"\tstate:state [\n\t\t<{URI}:StateString> \"{state}\"\n\t] .\n")
    return folder


def preset_menu(case):
    """A factory preset chosen in jalv's Presets menu shows its name in the window's preset box,
    and the window then looks as the editor rig paints it with that preset.

    jalv lists the presets in no fixed order, so the test chooses the first, the second and the
    last item and tells the preset the window shows by its preset box, which must match the editor
    rig's box of exactly one preset, another one after each choice. jalv starts from a saved state
    named as no factory preset is, so that even the first choice must change the box."""
    references = case.preset_references()
    assert len(references) == 43, f"the editor rig paints {len(references)} factory presets, not 43"
    jalv = Jalv(case, args=["--load", write_named_state(case, "Window Test Start")])
    jalv.assert_size((1000, 650), "opened")
    jalv.wait_painted("start")
    shown = presets_shown(jalv, references)
    assert shown == [], f"the window opens from the saved state showing the factory preset {shown}"
    for item, keys in [("the first preset", ("Down",) * 3), ("the second preset", ("Down",) * 4),
                       ("the last preset", ("Up",))]:
        before = shown
        jalv.choose_preset(*keys)
        shown = wait_until(lambda: (names := presets_shown(jalv, references)) and names != before and names, 10,
                           f"the preset box to show a factory preset other than {before} after choosing {item}")
        assert len(shown) == 1, f"after choosing {item} the preset box looks like that of each of {shown}"
        print(f"{item} of jalv's menu: the window shows {shown[0]!r}")
        wait_for_match(lambda: jalv.screenshot("preset"), references[shown[0]], f"the window with {shown[0]!r}")
    jalv.close()


def presets_shown(jalv, references):
    """The factory presets whose preset box looks like the window's."""
    box = jalv.screenshot("preset box").crop_base(*PRESET_BOX)
    return [name for name, picture in references.items() if picture.crop_base(*PRESET_BOX).matches(box)]


def write_named_state(case, name):
    """A state folder for jalv's --load: the default settings under a preset name of their own."""
    folder = os.path.join(case.work, "start state")
    os.makedirs(folder)
    with open(os.path.join(folder, "state.ttl"), "w") as f:
        f.write("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
                f"<>\n\ta pset:Preset ;\n\tlv2:appliesTo <{URI}> ;\n"
                f"\tstate:state [\n\t\t<{URI}:StateString> \"{state_string(case, name)}\"\n\t] .\n")
    return folder


def state_string(case, name, *settings):
    """The plug-in's LV2 state string for a host preset called `name` with the given settings."""
    return case.paint("--state-string", name, *settings).strip()


def f10_after_clicks(case):
    """After a click on a knob, a pill or the preset box, F10 still opens jalv's menu: the window
    hands the keyboard back to its host."""
    jalv = Jalv(case)
    jalv.assert_size((1000, 650), "opened")
    session = jalv.session
    jalv.focus()
    assert close_menu(jalv, jalv.menu_opens_on("F10")), "F10 opens no menu even before a click into Velmora"

    failures = []
    for what, rect in [("a knob", KNOB_0), ("a pill button", POWER_PILL), ("the preset box", PRESET_NAME)]:
        before = {w.id for w in session.popups()}
        jalv.click(rect)
        if what == "the preset box":
            menu = wait_until(lambda: [w for w in session.popups() if w.id not in before], 10, "the preset menu")[0]
            session.key("Escape")
            if not gone(session, menu.id):
                jalv.click(EMPTY_PANEL_POINT)
                wait_until(lambda: gone(session, menu.id), 10, "the preset menu to close")
        if not close_menu(jalv, jalv.menu_opens_on("F10")):
            failures.append(f"after a click on {what} F10 opens no menu "
                            f"(the X focus is on {session.focused_window():#x}, "
                            f"Velmora's window is {jalv.plugin.id:#x}, jalv's {jalv.window.id:#x})")
    assert not failures, "\n".join(failures)
    jalv.close()


def close_menu(jalv, menu):
    """Closes a menu jalv opened with Escape; tells whether there was one."""
    if menu is None:
        return False
    jalv.session.key("Escape")
    wait_until(lambda: gone(jalv.session, menu.id), 10, "jalv's menu to close")
    return True


def gone(session, window, timeout=2):
    try:
        wait_until(lambda: not session.viewable(window), timeout, "the window to close")
        return True
    except TimeoutError:
        return False


def scale_for_dpi(dpi, size):
    def run(case):
        """At a higher Xft.dpi (X resources and XSETTINGS), Velmora's window opens at the size
        for that dpi with jalv's window around it, and its size menu still gives 100 % =
        1000 x 650."""
        jalv = Jalv(case)
        jalv.assert_size(size, f"opened at {dpi} dpi")
        wait_drawn_at_size(jalv, f"opened at {dpi} dpi")
        choose_size_in_jalv(jalv, 100)
        jalv.close()
    return run


CASES = {
    "opens_at_base_size:wm": (opens_at_base_size, dict(environment="wm")),
    "opens_at_base_size:bare": (opens_at_base_size, dict(environment="bare")),
    # Room for the window at 200 % with jalv's menu bar.
    "size_menu": (size_menu, dict(screen="2560x1440x24")),
    "open_close_cycles:wm": (open_close_cycles, dict(environment="wm")),
    "open_close_cycles:bare": (open_close_cycles, dict(environment="bare")),
    "host_parameter_change": (host_parameter_change, {}),
    "preset_menu": (preset_menu, {}),
    "f10_after_clicks": (f10_after_clicks, {}),
    "scale_192_dpi": (scale_for_dpi(192, (2000, 1300)), dict(dpi=192, screen="2560x1440x24")),
    "scale_192_dpi_gdk_scale_2": (scale_for_dpi(192, (2000, 1300)),
                                  dict(dpi=192, screen="4200x2800x24", extra_env={"GDK_SCALE": "2"})),
    "scale_144_dpi": (scale_for_dpi(144, (1500, 975)), dict(dpi=144)),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jalv", default="jalv.gtk3")
    parser.add_argument("--lv2-dir", required=True, help="the folder holding Velmora.lv2")
    parser.add_argument("--picture-tool", required=True, help="the window_picture program")
    parser.add_argument("--work", required=True, help="a folder for screenshots and logs")
    parser.add_argument("case", choices=sorted(CASES))
    options = parser.parse_args()

    shutil.rmtree(options.work, ignore_errors=True)
    os.makedirs(options.work)
    run, settings = CASES[options.case]
    case = Case(options, **settings)
    started = time.monotonic()
    with case.session:
        try:
            run(case)
        except (AssertionError, TimeoutError) as error:
            print(f"FAILED {options.case}: {error}\n(screenshots and logs in {options.work})")
            return 1
        finally:
            print(f"{options.case} took {time.monotonic() - started:.1f} s")
    print(f"PASSED {options.case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
