"""A private X session for tests of the plug-in's window inside real hosts.

    with XSession(workdir, window_manager=True, xsettings_dpi=96, jack=True) as session:
        host = session.spawn(["jalv.gtk3", uri], "jalv")
        window = session.wait_for_window(pid=host.pid, size=(1000, 675))
        picture = session.screenshot(window.id, "open")
        ...
        assert not host.problems()

XSession starts Xvfb on a free display (Xvfb picks it), and on request openbox, xsettingsd with
Xft/DPI, X resources with Xft.dpi and `jackd -d dummy` under a private server name; it gives
every process it starts a private HOME and always stops them all on leaving the `with`, also
when a test fails. The rest of the module works on windows of that display through the X
command-line tools: find windows (`search`, `descendants`, `popups`) and their geometry, take
screenshots, click at coordinates of the plug-in's 1000-pixel-wide base layout (`click`), send
keys, close a window as a window manager does, and count a window's resizes (`watch_configure`);
a started Process tells its memory (`memory_kb`) and the X errors and JUCE assertions in its
output (`problems`).

Pictures compare by `difference`, which `Picture.matches` bounds (see MATCH_MEAN and
MATCH_OFF_SHARE); `self_check` shows that a black, blank, cropped or shifted window fails the
comparison while the picture itself passes (picture_metric_check.py runs it).
"""

import ctypes
import ctypes.util
import os
import re
import select
import signal
import struct
import subprocess
import time
import zlib
from dataclasses import dataclass

DEFAULT_SCREEN = "1920x1080x24"
BASE_WIDTH = 1000

# What a host prints when the X server refuses a request, the connection breaks, or a JUCE
# assertion fires in a build that logs them.
X_PROBLEMS = re.compile(r"X Error|BadWindow|BadDrawable|BadMatch|BadAccess|BadValue|BadAlloc|"
                        r"Fatal IO error|X IO error|JUCE Assertion failure")

POLL_SECONDS = 0.05


def wait_until(condition, timeout, what):
    """Polls `condition` until it returns something true and returns that; raises TimeoutError
    naming `what` after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(POLL_SECONDS)


@dataclass(frozen=True)
class Window:
    """An X window as xwininfo reports it: position relative to the root window."""
    id: int
    name: str
    x: int
    y: int
    width: int
    height: int

    @property
    def size(self):
        return (self.width, self.height)


class Process:
    """A process the session started; its output goes to files in the session's folder."""

    def __init__(self, args, name, env, folder, pass_fds=()):
        self.name = name
        self.stdout_path = os.path.join(folder, f"{name}.out")
        self.stderr_path = os.path.join(folder, f"{name}.err")
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.popen = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                          stderr=err, start_new_session=True,
                                          pass_fds=pass_fds)

    @property
    def pid(self):
        return self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def wait(self, timeout):
        """Waits for the process to end and returns its exit code."""
        return self.popen.wait(timeout)

    def stdout(self):
        with open(self.stdout_path, errors="replace") as f:
            return f.read()

    def stderr(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read()

    def problems(self):
        """The lines of its stderr that tell of an X error or a JUCE assertion."""
        return [line for line in self.stderr().splitlines() if X_PROBLEMS.search(line)]

    def memory_kb(self):
        """Its resident memory (VmRSS) in kB."""
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise RuntimeError(f"{self.name} has no VmRSS")

    def stop(self, grace=5):
        """Ends the process group it leads: SIGTERM, then SIGKILL after `grace` seconds."""
        if not self.running():
            return
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(self.pid, sig)
            except ProcessLookupError:
                return
            try:
                self.popen.wait(grace)
                return
            except subprocess.TimeoutExpired:
                pass


class XSession:
    """Xvfb and the helpers a host needs, started on entering `with` and stopped on leaving.

    screen          Xvfb's screen, WIDTHxHEIGHTxDEPTH.
    window_manager  run openbox.
    xsettings_dpi   run xsettingsd announcing Xft/DPI at this many dots per inch (None: no daemon).
    xrdb_dpi        load the X resource Xft.dpi with this value (None: no resource).
    jack            run `jackd -d dummy -r 48000` under a private server name.
    """

    def __init__(self, workdir, screen=DEFAULT_SCREEN, window_manager=False, xsettings_dpi=None,
                 xrdb_dpi=None, jack=False):
        self.workdir = workdir
        self.screen = screen
        self.options = dict(window_manager=window_manager, xsettings_dpi=xsettings_dpi,
                            xrdb_dpi=xrdb_dpi, jack=jack)
        self.processes = []
        self.display = None
        self.env = None

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        os.makedirs(self.workdir, exist_ok=True)
        home = os.path.join(self.workdir, "home")
        os.makedirs(home, exist_ok=True)
        self.env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        XDG_RUNTIME_DIR=self._private_folder("runtime"),
                        GDK_BACKEND="x11", NO_AT_BRIDGE="1", JACK_NO_AUDIO_RESERVATION="1")
        for name in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "GDK_SCALE", "GDK_DPI_SCALE",
                     "JACK_DEFAULT_SERVER", "LV2_PATH", "SESSION_MANAGER"):
            self.env.pop(name, None)
        self._start_xvfb()
        if self.options["xrdb_dpi"] is not None:
            subprocess.run(["xrdb", "-nocpp", "-merge"], input=f"Xft.dpi: {self.options['xrdb_dpi']}\n",
                           text=True, env=self.env, check=True, timeout=10)
        if self.options["xsettings_dpi"] is not None:
            self._start_xsettingsd(self.options["xsettings_dpi"])
        if self.options["window_manager"]:
            self._start_openbox()
        if self.options["jack"]:
            self._start_jack()

    def stop(self):
        """Stops every process the session started, the last started first."""
        for process in reversed(self.processes):
            process.stop()
        self.processes.clear()

    def spawn(self, args, name, env=None):
        """Starts a program on the session's display (and JACK server) with the private HOME;
        `env` adds to or overrides the session's environment. Stopped with the session."""
        process = Process(args, name, dict(self.env, **(env or {})), self.workdir)
        self.processes.append(process)
        return process

    def run(self, *args, timeout=20, check=True):
        """Runs an X tool on the session's display and returns its stdout."""
        result = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=timeout)
        if check and result.returncode != 0:
            raise RuntimeError(f"{' '.join(args)} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout

    # --- helpers ---------------------------------------------------------------------------

    def _private_folder(self, name):
        path = os.path.join(self.workdir, name)
        os.makedirs(path, mode=0o700, exist_ok=True)
        return path

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        try:
            xvfb = Process(["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
                            "-nolisten", "tcp", "-noreset"], "xvfb", self.env, self.workdir,
                           pass_fds=(write_end,))
        except BaseException:
            os.close(read_end)
            raise
        finally:
            os.close(write_end)
        self.processes.append(xvfb)
        with os.fdopen(read_end) as pipe:
            ready, _, _ = select.select([pipe], [], [], 20)
            number = pipe.readline().strip() if ready else ""
        if not number:
            raise RuntimeError(f"Xvfb did not start: {xvfb.stderr()}")
        self.display = f":{number}"
        self.env["DISPLAY"] = self.display

    def _start_xsettingsd(self, dpi):
        config = os.path.join(self.workdir, "xsettingsd.conf")
        with open(config, "w") as f:
            f.write(f"Xft/DPI {dpi * 1024}\n")
        self.spawn(["xsettingsd", "-c", config], "xsettingsd")
        wait_until(lambda: self._selection_owned("_XSETTINGS_S0"), 10, "xsettingsd")

    def _start_openbox(self):
        self.spawn(["openbox", "--sm-disable"], "openbox")
        wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run("xprop", "-root", check=False),
                   10, "openbox")

    def _start_jack(self):
        server = f"velmora-{os.getpid()}-{self.display.lstrip(':')}"
        self.env["JACK_DEFAULT_SERVER"] = server
        self.spawn(["jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "256"],
                   "jackd")
        subprocess.run(["jack_wait", "-s", server, "-w", "-t", "20"], env=self.env, check=True,
                       capture_output=True, timeout=30)

    def _selection_owned(self, selection):
        with _Xlib(self.display) as x:
            return x.selection_owner(selection) != 0

    # --- windows ---------------------------------------------------------------------------

    def search(self, name=None, pid=None, classname=None, visible=True):
        """Window ids xdotool finds by name (a regular expression), process id or class."""
        args = ["xdotool", "search"]
        if visible:
            args.append("--onlyvisible")
        if pid is not None:
            args += ["--pid", str(pid)]
        if classname is not None:
            args += ["--class", classname]
        elif name is not None:
            args += ["--name", name]
        if pid is None and name is None and classname is None:
            args += ["--name", ""]
        return [int(line) for line in self.run(*args, check=False).split()]

    def geometry(self, window):
        """The window's Window(position on the root, size), or None when it is gone."""
        out = self.run("xwininfo", "-id", str(window), check=False)
        if "Absolute upper-left X" not in out:
            return None
        value = lambda key: int(re.search(rf"{key}:\s+(-?\d+)", out).group(1))
        name = re.search(r'xwininfo: Window id: \S+ (.*)', out).group(1)
        return Window(window, name.strip('"'), value("Absolute upper-left X"),
                      value("Absolute upper-left Y"), value("Width"), value("Height"))

    def minimum_size(self, window):
        """The smallest size the window's client allows (WM_NORMAL_HINTS), or None."""
        out = self.run("xprop", "-id", str(window), "WM_NORMAL_HINTS", check=False)
        match = re.search(r"minimum size: (\d+) by (\d+)", out)
        return (int(match.group(1)), int(match.group(2))) if match else None

    def viewable(self, window):
        return "IsViewable" in self.run("xwininfo", "-id", str(window), check=False)

    def descendants(self, window):
        """Every window below `window`, depth first, from `xwininfo -tree`."""
        out = self.run("xwininfo", "-tree", "-id", str(window), check=False)
        found = []
        pattern = re.compile(r"^\s+(0x[0-9a-f]+) (\(has no name\)|\".*?\")?.*?\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$")
        for line in out.splitlines():
            match = pattern.match(line)
            if match:
                wid, name, w, h, x, y = match.groups()
                found.append(Window(int(wid, 16), (name or "").strip('"'), int(x), int(y), int(w), int(h)))
        return found

    def popups(self):
        """The Windows of menus, pop-ups and tooltips on screen: viewable override-redirect
        children of the root window. Compare the list before and after an action to find the
        menu it opened."""
        found = []
        for child in self.root_children():
            info = self.run("xwininfo", "-stats", "-wm", "-id", str(child), check=False)
            if "IsViewable" in info and "Override Redirect State: yes" in info:
                geometry = self.geometry(child)
                if geometry:
                    found.append(geometry)
        return found

    def root_children(self):
        """The ids of the root window's children, bottom to top."""
        out = self.run("xwininfo", "-root", "-children", check=False)
        return [int(match.group(1), 16) for line in out.splitlines()
                if (match := re.match(r"^\s+(0x[0-9a-f]+) ", line))]

    def wait_for_window(self, timeout=30, size=None, **search):
        """Waits for a viewable window matching `search` (see `search`), of `size` if given, and
        returns its Window."""
        def found():
            for window in self.search(**search):
                geometry = self.geometry(window)
                if geometry and (size is None or geometry.size == tuple(size)):
                    return geometry
            return None
        return wait_until(found, timeout, f"a window {search} of size {size}")

    def wait_for_size(self, window, size, timeout=10):
        """Waits until `window` has `size` and returns its Window; raises TimeoutError naming the
        size it has instead."""
        try:
            return wait_until(lambda: (g := self.geometry(window)) and g.size == tuple(size) and g,
                              timeout, f"size {size}")
        except TimeoutError as error:
            geometry = self.geometry(window)
            raise TimeoutError(f"{error}; the window is {geometry.size if geometry else 'gone'}") from None

    # --- input -----------------------------------------------------------------------------

    def click(self, window, base_x, base_y, button=1):
        """Clicks at a point of the base layout (1000 pixels wide), scaled by the window's
        current width."""
        geometry = self.geometry(window)
        scale = geometry.width / BASE_WIDTH
        x, y = round(base_x * scale), round(base_y * scale)
        self.run("xdotool", "mousemove", "--sync", "--window", str(window), str(x), str(y))
        self.run("xdotool", "click", str(button))

    def click_at(self, x, y, button=1):
        """Clicks at a point of the root window."""
        self.run("xdotool", "mousemove", "--sync", str(x), str(y))
        self.run("xdotool", "click", str(button))

    def key(self, *keys):
        """Presses keys (X keysym names, e.g. "F10", "Escape", "ctrl+q") as a real keyboard does:
        they go to the window that has the X focus."""
        self.run("xdotool", "key", *keys)

    def focused_window(self):
        return int(self.run("xdotool", "getwindowfocus", "-f").strip() or 0)

    def close_window(self, window):
        """Asks a top-level window's client to close it, as a window manager's close button does
        (a WM_DELETE_WINDOW message); works without a window manager too."""
        with _Xlib(self.display) as x:
            x.send_delete_window(window)

    # --- pictures --------------------------------------------------------------------------

    def screenshot(self, window, name):
        """A picture of the window as the screen shows it, also saved as NAME.png in the
        session's folder for a look by eye."""
        picture = Picture.from_ppm(self._capture(window))
        picture.save(os.path.join(self.workdir, f"{name}.png"))
        return picture

    def _capture(self, window, attempts=3):
        # On a busy machine ImageMagick's capture now and then stalls; another try takes it. Given a
        # window that no longer exists, it waits for a click that chooses one: that is told apart.
        for attempt in range(1, attempts + 1):
            if self.geometry(window) is None:
                raise AssertionError(f"no screenshot of window {window}: it has gone from the screen")
            try:
                result = subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"], env=self.env,
                                        capture_output=True, timeout=10)
            except subprocess.TimeoutExpired:
                if attempt == attempts:
                    raise RuntimeError(f"no screenshot of window {window}: the capture stalled {attempts} times")
                continue
            if result.returncode != 0:
                raise RuntimeError(f"no screenshot of window {window}: {result.stderr.decode(errors='replace')}")
            return result.stdout

    # --- events ----------------------------------------------------------------------------

    def watch_configure(self, window):
        """Starts counting the window's ConfigureNotify events; see ConfigureWatch."""
        return ConfigureWatch(self, window)


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class _Xlib:
    """The few Xlib calls no X command-line tool makes, through ctypes."""

    def __init__(self, display_name):
        self.lib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XInternAtom.restype = ctypes.c_ulong
        self.lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.lib.XGetSelectionOwner.restype = ctypes.c_ulong
        self.lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        self.lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.lib.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display_name}")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.lib.XCloseDisplay(self.display)

    def atom(self, name):
        return self.lib.XInternAtom(self.display, name.encode(), 0)

    def selection_owner(self, selection):
        return self.lib.XGetSelectionOwner(self.display, self.atom(selection))

    def send_delete_window(self, window):
        client_message = 33
        event = _XEvent()
        event.xclient = _XClientMessageEvent(type=client_message, window=window,
                                            message_type=self.atom("WM_PROTOCOLS"), format=32)
        event.xclient.data[0] = self.atom("WM_DELETE_WINDOW")
        self.lib.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        self.lib.XSync(self.display, 0)


class ConfigureWatch:
    """xev listening to a window's structure events in the background.

        watch = session.watch_configure(window)
        ... resize ...
        watch.sizes()    # the size every ConfigureNotify so far carried
        watch.stop()
    """

    _count = 0

    def __init__(self, session, window):
        ConfigureWatch._count += 1
        self.session = session
        self.window = window
        self.process = session.spawn(["xev", "-id", str(window), "-event", "structure", "-event", "property"],
                                     f"xev-{ConfigureWatch._count}")
        self._wait_until_listening()

    def _wait_until_listening(self):
        # A property change on the window proves xev has selected its events.
        def ping_seen():
            self.session.run("xprop", "-id", str(self.window), "-f", "_VELMORA_WATCH", "8s",
                             "-set", "_VELMORA_WATCH", "1", check=False)
            return "PropertyNotify" in self.process.stdout()
        wait_until(ping_seen, 10, "xev to listen")
        self._seen = self.process.stdout().count("ConfigureNotify")

    def sizes(self):
        """The sizes carried by ConfigureNotify events since the watch began listening."""
        events = self.process.stdout().split("ConfigureNotify")[1 + self._seen:]
        return [tuple(int(v) for v in re.search(r"width (\d+), height (\d+)", e).groups()) for e in events]

    def stop(self):
        self.process.stop()


# --- picture comparison --------------------------------------------------------------------

# Two pictures match when the mean difference over all pixels and channels is at most
# MATCH_MEAN levels (of 255) and at most MATCH_OFF_SHARE of the pixels differ by more than
# MATCH_OFF_LEVELS in some channel. The host draws with the same code, fonts and software renderer
# as the editor rig: jalv's window at 100 % measured 0.00 levels and not one pixel apart, so the
# bounds leave room only for rounding at an edge. One knob turned moves about 1800 pixels (0.18 %
# of the window by more than 48 levels), another preset 2.6 %, a black tenth at the bottom 0.9 %;
# a black, blank or shifted window moves the mean far past its bound (see self_check).
MATCH_MEAN = 1.0
MATCH_OFF_LEVELS = 48
MATCH_OFF_SHARE = 0.0005


@dataclass
class Difference:
    mean: float        # mean absolute difference per channel, in levels of 255
    off_share: float   # share of pixels with a channel more than MATCH_OFF_LEVELS apart
    same_size: bool

    def matches(self):
        return self.same_size and self.mean <= MATCH_MEAN and self.off_share <= MATCH_OFF_SHARE

    def __str__(self):
        if not self.same_size:
            return "the pictures differ in size"
        return (f"mean difference {self.mean:.2f} levels (bound {MATCH_MEAN}), "
                f"{100 * self.off_share:.3f} % of pixels more than {MATCH_OFF_LEVELS} levels off "
                f"(bound {100 * MATCH_OFF_SHARE} %)")


class Picture:
    """An RGB picture, 8 bits a channel."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, bytes(rgb)

    @staticmethod
    def load(path):
        """Reads any picture ImageMagick reads (flattened over black)."""
        return Picture.from_ppm(subprocess.run(["/usr/bin/convert", path, "-background", "black", "-flatten",
                                                "-depth", "8", "ppm:-"], capture_output=True, check=True,
                                               timeout=60).stdout)

    @staticmethod
    def from_ppm(ppm):
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        if not match:
            raise ValueError("not an 8-bit PPM picture")
        width, height = int(match.group(1)), int(match.group(2))
        return Picture(width, height, ppm[match.end():match.end() + width * height * 3])

    @property
    def size(self):
        return (self.width, self.height)

    def save(self, path):
        """Writes the picture as a PNG file."""
        row = self.width * 3
        rows = b"".join(b"\0" + self.rgb[y * row:(y + 1) * row] for y in range(self.height))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))

    def resized(self, width, height):
        """The picture scaled to the given size (ImageMagick's default filter)."""
        return Picture.from_ppm(subprocess.run(["/usr/bin/convert", "ppm:-", "-resize", f"{width}x{height}!", "-depth",
                                                "8", "ppm:-"], input=self.ppm(), capture_output=True, check=True,
                                               timeout=60).stdout)

    def ppm(self):
        return b"P6 %d %d 255\n" % (self.width, self.height) + self.rgb

    def crop(self, x, y, width, height):
        rows = (self.rgb[((y + row) * self.width + x) * 3:((y + row) * self.width + x + width) * 3]
                for row in range(height))
        return Picture(width, height, b"".join(rows))

    def crop_base(self, x, y, width, height):
        """Crops a rectangle given in base-layout pixels (1000 wide), scaled to this picture."""
        scale = self.width / BASE_WIDTH
        left, top = int(x * scale), int(y * scale)
        return self.crop(left, top, min(self.width - left, round(width * scale)),
                         min(self.height - top, round(height * scale)))

    def pixel(self, x, y):
        offset = (y * self.width + x) * 3
        return tuple(self.rgb[offset:offset + 3])

    def difference(self, other, most_off=None):
        """How far the pictures are apart; with `most_off`, the count stops early once more
        pixels than that are off (the result then only tells that they do not match)."""
        if self.size != other.size:
            return Difference(float("inf"), 1.0, False)
        if self.rgb == other.rgb:
            return Difference(0.0, 0.0, True)
        a, b = self.rgb, other.rgb
        total = 0
        off = 0
        for i in range(0, len(a), 3):
            d0 = abs(a[i] - b[i])
            d1 = abs(a[i + 1] - b[i + 1])
            d2 = abs(a[i + 2] - b[i + 2])
            total += d0 + d1 + d2
            if d0 > MATCH_OFF_LEVELS or d1 > MATCH_OFF_LEVELS or d2 > MATCH_OFF_LEVELS:
                off += 1
                if most_off is not None and off > most_off:
                    break
        pixels = self.width * self.height
        return Difference(total / (3 * pixels), off / pixels, True)

    def matches(self, other):
        return self.difference(other, most_off=int(MATCH_OFF_SHARE * self.width * self.height)).matches()

    def distinct_colours(self):
        return len({self.rgb[i:i + 3] for i in range(0, len(self.rgb), 3)})


def self_check(reference_path, one_knob_turned_path):
    """Shows that the comparison passes the reference itself and fails pictures a broken
    window gives: black, blank, cropped, shifted, or with one knob at another value. Returns a
    list of failures (empty when the metric behaves)."""
    reference = Picture.load(reference_path)
    w, h = reference.size
    row = w * 3
    kept = row * 9 // 10 // 3 * 3
    cases = {
        "the reference itself": (reference, True),
        "black": (Picture(w, h, bytes(w * h * 3)), False),
        "blank": (Picture(w, h, reference.rgb[:3] * (w * h)), False),
        "the right tenth black": (Picture(w, h, b"".join(reference.rgb[y * row:y * row + kept] + bytes(row - kept)
                                                         for y in range(h))), False),
        "the bottom tenth black": (Picture(w, h, reference.rgb[:row * (h * 9 // 10)]
                                           + bytes(row * (h - h * 9 // 10))), False),
        "shifted down 8 pixels": (Picture(w, h, bytes(row * 8) + reference.rgb[:row * (h - 8)]), False),
        "one pixel narrower": (reference.crop(0, 0, w - 1, h), False),
        "one knob turned": (Picture.load(one_knob_turned_path), False),
    }
    failures = []
    for name, (picture, should_match) in cases.items():
        difference = reference.difference(picture)
        print(f"{name}: {difference}")
        if difference.matches() != should_match:
            failures.append(f"{name} {'fails' if should_match else 'passes'}: {difference}")
    return failures
