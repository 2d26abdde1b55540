"""Checks that the picture comparison of xsession.py tells a faithful window from a broken one:
the editor rig's picture of the window matches itself, and fails once black, blank, cropped,
shifted or with one knob turned.  Usage: picture_metric_check.py WINDOW_PICTURE_TOOL WORK_FOLDER"""

import os
import subprocess
import sys

import xsession


def main(tool, work):
    os.makedirs(work, exist_ok=True)
    reference = os.path.join(work, "default.png")
    turned = os.path.join(work, "mix turned.png")
    # The framework opens a display even to paint into an image: give it a private one.
    with xsession.XSession(os.path.join(work, "session")) as session:
        subprocess.run([tool, reference], env=session.env, check=True, timeout=60)
        subprocess.run([tool, turned, "mix=0.75"], env=session.env, check=True, timeout=60)
    failures = xsession.self_check(reference, turned)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
