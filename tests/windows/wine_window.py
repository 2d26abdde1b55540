"""The Windows VST3's window under Wine, opened by a Windows host program on a private Xvfb
display: it matches the editor rig's picture of the window (the Linux build's window_picture)
within the bounds below, and when asked to close, as a window manager's close button asks, the
host deletes it and ends with 0.

    wine_window.py WINDOW_PICTURE WINE_WINDOW_HOST_EXE WORK"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
import xsession  # noqa: E402

WINE = "/usr/lib/wine"
TITLE = "Velmora under Wine"

# Wine shows the window drawn by the plug-in's own software renderer with its own fonts, as on
# Linux, but the glyphs' edges come out a shade apart: measured, a mean difference of 0.22 levels
# and 0.12 % of the pixels more than 48 levels off, all of them in text; as many as one knob
# turned moves (0.125 %). Both pictures are therefore compared softened by a Gaussian blur of one
# pixel, which leaves the glyphs' edges 0.003 % of the pixels off, one knob turned 0.13 % and
# another 0.24 %. The bound on that share lies between; the test shows each time that one knob
# turned (mix at 0.75) still fails it.
BLUR = "0x1"
MEAN_BOUND = 0.5
OFF_SHARE_BOUND = 0.0003
TURNED_KNOB = "mix=0.75"


def wine_environment(session, prefix):
    return dict(session.env, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")


def stop_wine(env):
    subprocess.run([f"{WINE}/wineserver", "-k"], env=env, capture_output=True, timeout=30)
    subprocess.run([f"{WINE}/wineserver", "-w"], env=env, capture_output=True, timeout=30)


def softened(picture):
    return xsession.Picture.from_ppm(subprocess.run(["/usr/bin/convert", "ppm:-", "-blur", BLUR, "-depth", "8", "ppm:-"],
                                                    input=picture.ppm(), capture_output=True, check=True,
                                                    timeout=60).stdout)


def best_picture(session, window, reference, seconds=20):
    """Screenshots until one matches the softened reference (the first paint may come late) or
    the time is up, and returns the closest as (picture, difference when softened)."""
    deadline = time.monotonic() + seconds
    closest = None
    while True:
        picture = session.screenshot(window.id, "under-wine")
        difference = reference.difference(softened(picture))
        if closest is None or difference.mean < closest[1].mean:
            closest = (picture, difference)
        if matches(closest[1]) or time.monotonic() > deadline:
            return closest
        time.sleep(xsession.POLL_SECONDS)


def matches(difference):
    """Within the bounds; the share counts pixels more than xsession's MATCH_OFF_LEVELS apart."""
    return difference.same_size and difference.mean <= MEAN_BOUND and difference.off_share <= OFF_SHARE_BOUND


def describe(difference):
    return (f"mean difference {difference.mean:.2f} levels (bound {MEAN_BOUND}), {100 * difference.off_share:.3f} % "
            f"of pixels more than {xsession.MATCH_OFF_LEVELS} levels off (bound {100 * OFF_SHARE_BOUND:.2f} %)")


def editor_rig_picture(session, window_picture, path, *settings):
    subprocess.run([window_picture, path, *settings], env=session.env, check=True, timeout=60)
    return xsession.Picture.load(path)


def main(window_picture, host_exe, work):
    work = os.path.abspath(work)
    prefix = os.path.join(work, "wine")
    os.makedirs(work, exist_ok=True)
    with xsession.XSession(os.path.join(work, "session")) as session:
        env = wine_environment(session, prefix)
        try:
            reference, turned = (softened(editor_rig_picture(session, window_picture, os.path.join(work, name), *settings))
                                 for name, settings in (("reference.png", ()), ("turned.png", (TURNED_KNOB,))))
            failures = []
            if matches(reference.difference(turned)):
                failures.append(f"the bounds pass a picture with {TURNED_KNOB}: {describe(reference.difference(turned))}")
            if not os.path.isfile(os.path.join(prefix, "system.reg")):
                subprocess.run([f"{WINE}/wine64", "wineboot", "--init"], env=env, capture_output=True, timeout=180)

            host = session.spawn([f"{WINE}/wine64", host_exe], "host", env=env)
            window = session.wait_for_window(timeout=120, name=f"^{TITLE}$")
            # The pointer stays off the window: a hovered control lights up.
            session.run("xdotool", "mousemove", "0", "0")
            picture, difference = best_picture(session, window, reference)
            as_drawn = xsession.Picture.load(os.path.join(work, "reference.png")).difference(picture)
            print(f"window {window.size}, editor rig {reference.size}")
            print(f"softened by a blur of {BLUR}: {describe(difference)}")
            print(f"as drawn: {describe(as_drawn)}")
            print(f"the editor rig's picture with {TURNED_KNOB}, softened: {describe(reference.difference(turned))}")
            picture.save(os.path.join(work, "under-wine.png"))
            if not matches(difference):
                failures.append("the window under Wine does not match the editor rig's picture")

            session.close_window(window.id)
            code = host.wait(60)
            print(host.stdout().strip())
            if code != 0:
                failures.append(f"the host ended with {code}: {host.stderr()}")
        finally:
            stop_wine(env)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
