"""velmora-info.exe under Wine, given the VST3 bundle folder as Windows hosts are given it, shows
what a host sees of the plug-in, as velmora-info does on Linux.

    info_under_wine.py VELMORA_INFO LINUX_VST3_BUNDLE VELMORA_INFO_EXE WINDOWS_VST3_BUNDLE PREFIX WORKDIR
"""

import subprocess
import sys

from wine_session import WineSession, windows_path


def shown(output):
    """The lines that describe the plug-in, without the bundle's own path."""
    return [line for line in output.splitlines() if line.strip() and not line.startswith("Bundle:")]


def main():
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    linux_info, linux_bundle, windows_info, windows_bundle, prefix, work = sys.argv[1:]

    expected = subprocess.run([linux_info, linux_bundle], capture_output=True, text=True, timeout=120)
    if expected.returncode != 0:
        sys.exit(f"velmora-info failed on Linux: {expected.stderr}")

    with WineSession(prefix, work) as wine:
        result = wine.run(windows_info, windows_path(windows_bundle))
    print(result.stdout)
    if result.returncode != 0:
        sys.exit(f"velmora-info.exe failed ({result.returncode}): {result.stderr.strip()}")
    if shown(result.stdout) != shown(expected.stdout):
        sys.exit("velmora-info.exe shows another plug-in than velmora-info:\n" + expected.stdout)


if __name__ == "__main__":
    main()
