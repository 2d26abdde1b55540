"""Windows programs of the Windows build under Wine, in a prefix of their own, on a private Xvfb
display with a private HOME: the framework's hidden message window, which hosting a VST3 needs,
cannot be made without a display. Wine's server and Xvfb are stopped on leaving the `with`, also
when a test fails.

    with WineSession(prefix, workdir) as wine:
        result = wine.run("velmora-render.exe", "--help")
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
from xsession import XSession  # noqa: E402

WINE = "/usr/lib/wine"


def windows_path(path):
    """A Linux path as Wine's drive Z: shows it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class WineSession:
    def __init__(self, prefix, workdir):
        self.prefix = prefix
        self.drive_c = os.path.join(prefix, "drive_c")
        self.x = XSession(workdir, screen="800x600x24")
        self.env = None

    def __enter__(self):
        self.x.__enter__()
        try:
            # No Mono or Gecko: nothing here needs them, and Wine would offer to download them.
            self.env = dict(self.x.env, WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
            os.makedirs(self.prefix, exist_ok=True)
            if not os.path.exists(os.path.join(self.prefix, "system.reg")):
                self.run("wineboot", "--init")
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *_):
        if self.env is not None:
            subprocess.run([f"{WINE}/wineserver", "-k"], env=self.env, capture_output=True)
            subprocess.run([f"{WINE}/wineserver", "-w"], env=self.env, capture_output=True)
        self.x.stop()

    def run(self, *command, seconds=120):
        """Runs a Windows program (or one of Wine's own, as cmd) until it ends, or kills it."""
        return subprocess.run(["timeout", "--kill-after=10", str(seconds), f"{WINE}/wine64", *command], env=self.env,
                              capture_output=True, text=True)

    def wait_until_idle(self, seconds=120):
        """Waits for every program in the prefix to end, also those a program left running."""
        subprocess.run(["timeout", str(seconds), f"{WINE}/wineserver", "-w"], env=self.env)
