#!/usr/bin/env python3
"""Renders the same cases with the Linux build's velmora-render and the Windows build's
velmora-render.exe under Wine, and holds each Windows output within a millionth of the Linux
output's peak. Prints per case how close the two are:

  same_sound.py LINUX_RENDER WINDOWS_RENDER.exe WINE_PREFIX WORK_FOLDER

The cases: every program at 44.1, 48 and 96 kHz, all wet, and DUAL with every extra, in parallel with Pre+
in milliseconds and in series with Pre+ on a note. Each input is half a second of noise bursts and
two sines, followed by a second of tail."""

import concurrent.futures
import math
import os
import random
import shutil
import struct
import subprocess
import sys
from array import array

from wine_session import WineSession, windows_path

RATES = (44100, 48000, 96000)
PROGRAMS = ("Reverb", "Delay", "Phase", "Chorus", "Echo", "Space")
EXTRAS = ("mix=0.7", "noise=1", "duck=0.4", "lowcut=120", "highcut=9000", "width=1.5", "balance=0.35", "program2=Echo", "echo2=100 ms", "time2=2.0 s")
DUAL_SETTINGS = {
    "Dual_Parallel": ("dual=1", "routing=Parallel", "outputs=Rear", "preplus=35", *EXTRAS),
    "Dual_Series": ("dual=1", "routing=Series", "outputs=Front", "wetonly=1", "presync=1", "prenote=1/8T", *EXTRAS),
}
ALLOWED_SHARE_OF_PEAK = 1e-6
TAIL_SECONDS = "1"


def cases():
    for rate in RATES:
        for program in PROGRAMS:
            yield f"{program}_{rate}", rate, ("program=" + program, "mix=1")
        for name, settings in DUAL_SETTINGS.items():
            yield f"{name}_{rate}", rate, settings


def write_float_wav(path, rate, channels):
    """Half a second of noise bursts and a sine on each channel, 32-bit float."""
    noise = random.Random(3)
    frames = array("f")
    for i in range(rate // 2):
        burst = (i * 6 // rate) % 2 == 0
        for c in range(channels):
            frames.append((noise.uniform(-0.4, 0.4) if burst else 0.0) + 0.3 * math.sin(2 * math.pi * 220 * (c + 1) * i / rate))
    data = frames.tobytes()
    fmt = struct.pack("<HHIIHH", 3, channels, rate, rate * channels * 4, channels * 4, 32)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def read_float_wav(path):
    """(rate, channels, samples) of a 32-bit float WAV file, samples interleaved."""
    with open(path, "rb") as f:
        content = f.read()
    if content[:4] != b"RIFF" or content[8:12] != b"WAVE":
        raise ValueError(f"{path} is not a WAV file")
    position, rate, channels, samples = 12, None, None, None
    while position + 8 <= len(content):
        chunk, size = content[position:position + 4], struct.unpack("<I", content[position + 4:position + 8])[0]
        body = content[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            tag, channels, rate = struct.unpack("<HHI", body[:8])
            bits = struct.unpack("<H", body[14:16])[0]
            if not (tag in (3, 0xFFFE) and bits == 32):
                raise ValueError(f"{path} does not hold 32-bit float samples")
        elif chunk == b"data":
            samples = array("f")
            samples.frombytes(body[:size - size % 4])
        position += 8 + size + size % 2
    if samples is None or rate is None:
        raise ValueError(f"{path} has no audio")
    return rate, channels, samples


def render_arguments(settings, input_path, output_path):
    arguments = ["--quiet", "--float", "--tail", TAIL_SECONDS, "--tempo", "100"]
    for setting in settings:
        arguments += ["--set", setting]
    return arguments + [input_path, output_path]


def cmd_quoted(argument):
    return '"' + argument + '"' if ' ' in argument else argument


def render_on_linux(linux_render, work, all_cases):
    def render(case):
        name, rate, settings = case
        result = subprocess.run([linux_render] + render_arguments(settings, f"{work}/in_{rate}.wav", f"{work}/linux/{name}.wav"),
                                capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            raise RuntimeError(f"the Linux render of {name} failed: {result.stdout}{result.stderr}")

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        list(pool.map(render, all_cases))


def render_on_windows(windows_render, prefix, work, all_cases):
    """All cases from one command script, in one Wine session."""
    lines = ["@echo off"]
    for name, rate, settings in all_cases:
        arguments = render_arguments(settings, windows_path(f"{work}/in_{rate}.wav"), windows_path(f"{work}/windows/{name}.wav"))
        # Wine's cmd runs what follows "||" whatever the exit code.
        lines.append(" ".join([cmd_quoted(windows_path(windows_render))] + [cmd_quoted(a) for a in arguments]))
        lines.append("if errorlevel 1 exit /b 1")
    script = f"{work}/render_all.cmd"
    with open(script, "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")
    with WineSession(prefix, f"{work}/x") as wine:
        result = wine.run("cmd", "/c", windows_path(script), seconds=300)
    if result.returncode != 0:
        raise RuntimeError(f"the Windows renders failed ({result.returncode}): {result.stdout}{result.stderr}")


def decibels(share):
    return "-inf" if share == 0 else f"{20 * math.log10(share):.1f}"


def compare(work, name):
    """(peak, largest difference as a share of the peak, bit-identical) of one case."""
    linux_rate, linux_channels, linux = read_float_wav(f"{work}/linux/{name}.wav")
    windows_rate, windows_channels, windows = read_float_wav(f"{work}/windows/{name}.wav")
    if (linux_rate, linux_channels, len(linux)) != (windows_rate, windows_channels, len(windows)):
        raise ValueError(f"{name}: Linux gives {linux_channels} channels, {len(linux)} samples at {linux_rate} Hz; "
                         f"Windows {windows_channels}, {len(windows)} at {windows_rate} Hz")
    peak = max(map(abs, linux))
    difference = max(abs(a - b) for a, b in zip(linux, windows))
    return peak, difference / peak, linux.tobytes() == windows.tobytes()


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    linux_render, windows_render, prefix, work = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(f"{work}/linux")
    os.makedirs(f"{work}/windows")
    for rate in RATES:
        write_float_wav(f"{work}/in_{rate}.wav", rate, 2)

    all_cases = list(cases())
    with concurrent.futures.ThreadPoolExecutor(max_workers=1) as linux_side:
        linux_done = linux_side.submit(render_on_linux, linux_render, work, all_cases)
        render_on_windows(windows_render, prefix, work, all_cases)
        linux_done.result()

    failures = []
    print(f"{'case':<22}{'peak dBFS':>10}{'max |difference| dB re peak':>30}  bit-identical")
    for name, _, _ in all_cases:
        peak, share, identical = compare(work, name)
        print(f"{name:<22}{20 * math.log10(peak):>10.1f}{decibels(share):>30}  {'yes' if identical else 'no'}")
        if peak < 1e-3 or share > ALLOWED_SHARE_OF_PEAK:
            failures.append(name)
    if failures:
        sys.exit(f"Windows differs from Linux by more than a millionth of the peak, or renders silence: {', '.join(failures)}")
    print(f"all {len(all_cases)} cases within {decibels(ALLOWED_SHARE_OF_PEAK)} dB of the peak")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
