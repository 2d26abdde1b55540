"""Velmora's settings between the Linux and the Windows build, and what a host sees of each:
every step is a CTest test of its own (tests/windows/CMakeLists.txt), sharing WORK:

    across_systems.py [options] WORK linux-saves      the Linux build saves a project, a user
                                                      preset and its description
    across_systems.py [options] WORK windows-saves    the Windows build does the same under Wine;
                                                      its user preset must land in the documents
                                                      folder of Wine's user
    across_systems.py [options] WORK same-description both builds show a host the same plug-in
    across_systems.py [options] WORK windows-loads-linux-project|windows-loads-linux-preset
    across_systems.py [options] WORK linux-loads-windows-project|linux-loads-windows-preset

The Windows programs run in one Wine prefix, WORK/wine, whose user has a home of its own,
WORK/wine-home, with a Documents folder that Wine links as the user's documents folder, as on a
desktop; the tests that use it never run side by side (RESOURCE_LOCK)."""

import argparse
import difflib
import os
import pwd
import subprocess
import sys

PRESET_FOLDER = ("TARNE AUDIO", "Velmora Presets")
TIMEOUT = 300


class Systems:
    def __init__(self, options):
        self.options = options
        self.work = os.path.abspath(options.work)
        self.wine_home = os.path.join(self.work, "wine-home")
        self.linux_home = os.path.join(self.work, "linux-home")

    def folder(self, system):
        path = os.path.join(self.work, system)
        os.makedirs(path, exist_ok=True)
        return path

    def project(self, system):
        return os.path.join(self.folder(system), "project.state")

    def preset(self, system):
        return os.path.join(self.folder(system), f"From {system.capitalize()}.tapreset")

    def description(self, system):
        return os.path.join(self.folder(system), "description.txt")

    def linux(self, program, *args):
        return run([program, *args], dict(os.environ, HOME=self.linux_home))

    def windows(self, program, *args):
        # Wine links the user's documents folder to $HOME/Documents when that exists, to $HOME when
        # not; a desktop has it.
        os.makedirs(os.path.join(self.wine_home, "Documents"), exist_ok=True)
        program = os.path.join(self.options.windows_build, "tests", "windows", "programs", program)
        return run([self.options.run_under_wine, os.path.join(self.work, "wine"), str(TIMEOUT), program, *args],
                   dict(os.environ, HOME=self.wine_home))


def run(args, env):
    result = subprocess.run(args, env=env, capture_output=True, text=True, errors="replace", timeout=TIMEOUT + 30)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(args)} ended with {result.returncode}:\n{result.stdout}{result.stderr}")
    return result.stdout.replace("\r\n", "\n")


def windows_path(path):
    """The path as a Windows program under Wine names it (drive Z: is the root)."""
    return "Z:" + path.replace("/", "\\")


def copy(source, destination):
    with open(source, "rb") as f, open(destination, "wb") as g:
        g.write(f.read())


def linux_saves(systems):
    o = systems.options
    with open(systems.description("linux"), "w") as f:
        f.write(systems.linux(o.linux_host_view, "describe"))
    systems.linux(o.linux_host_view, "write-project", systems.project("linux"))
    saved = systems.linux(o.linux_save_user_preset, "From Linux").strip()
    copy(saved, systems.preset("linux"))


def windows_saves(systems):
    with open(systems.description("windows"), "w") as f:
        f.write(systems.windows("host_view.exe", "describe"))
    systems.windows("host_view.exe", "write-project", windows_path(systems.project("windows")))

    saved = systems.windows("save_user_preset.exe", "From Windows").strip()
    user = pwd.getpwuid(os.getuid()).pw_name
    expected = "\\".join(["C:", "users", user, "Documents", *PRESET_FOLDER, "From Windows.tapreset"])
    if saved.lower() != expected.lower():
        raise AssertionError(f"the user preset went to {saved}, not to {expected}")
    in_prefix = os.path.join(systems.work, "wine", "drive_c", "users", user, "Documents", *PRESET_FOLDER,
                             "From Windows.tapreset")
    if not os.path.isfile(in_prefix):
        raise AssertionError(f"no user preset at {in_prefix}")
    print(f"the user preset is {saved}: {in_prefix}")
    copy(in_prefix, systems.preset("windows"))


def same_description(systems):
    with open(systems.description("linux")) as f:
        linux = f.read().splitlines()
    with open(systems.description("windows")) as f:
        windows = f.read().splitlines()
    if len(linux) < 80:
        raise AssertionError(f"the Linux description has {len(linux)} lines only")
    if linux != windows:
        raise AssertionError("the builds show different plug-ins:\n" +
                             "\n".join(difflib.unified_diff(linux, windows, "Linux", "Windows", lineterm="")))
    print(f"both builds show the same {len(linux)} lines")


def loads(systems, loader, saver, kind):
    path = systems.project(saver) if kind == "project" else systems.preset(saver)
    mode = f"check-{kind}"
    if loader == "windows":
        systems.windows("host_view.exe", mode, windows_path(path))
    else:
        systems.linux(systems.options.linux_host_view, mode, path)


STEPS = {
    "linux-saves": linux_saves,
    "windows-saves": windows_saves,
    "same-description": same_description,
    "windows-loads-linux-project": lambda s: loads(s, "windows", "linux", "project"),
    "windows-loads-linux-preset": lambda s: loads(s, "windows", "linux", "preset"),
    "linux-loads-windows-project": lambda s: loads(s, "linux", "windows", "project"),
    "linux-loads-windows-preset": lambda s: loads(s, "linux", "windows", "preset"),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--linux-host-view", required=True)
    parser.add_argument("--linux-save-user-preset", required=True)
    parser.add_argument("--windows-build", required=True)
    parser.add_argument("--run-under-wine", required=True)
    parser.add_argument("work")
    parser.add_argument("step", choices=STEPS)
    options = parser.parse_args()
    try:
        STEPS[options.step](Systems(options))
    except AssertionError as failure:
        print("FAILED:", failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
