#!/usr/bin/env python3
"""Makes the Windows downloads into a scratch folder and checks them:

  check_windows_packages.py SOURCE_DIR LINUX_BUILD WINDOWS_BUILD VERSION

The zip: every file where its README says it goes, README.txt with Windows line endings, and a
velmora-render.exe that, unpacked, renders with the plug-in beside it under Wine. The installer,
when there is one: a silent install into a Wine prefix puts the files in their places, and the
uninstaller removes them all but leaves a preset of the user's own."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

from wine_session import WineSession, windows_path

failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def check_zip(archive, top, factory_presets):
    with zipfile.ZipFile(archive) as z:
        names = set(z.namelist())
        readme = z.read(f"{top}/README.txt")
    expect(all(name.startswith(top + "/") for name in names), "an entry lies outside the top folder")
    for path in ("VST3/Velmora.vst3/Contents/x86_64-win/Velmora.vst3", "velmora-render.exe", "README.txt", "LICENCE.txt",
                 "Manual/manual.md", "Manual/pictures/window.png"):
        expect(f"{top}/{path}" in names, f"the zip lacks {path}")
    presets = {name[len(f"{top}/VST3 Presets/TARNE AUDIO/Velmora/"):] for name in names
               if name.startswith(f"{top}/VST3 Presets/TARNE AUDIO/Velmora/") and name.endswith(".vstpreset")}
    expect(presets == factory_presets, f"the zip holds presets {sorted(presets ^ factory_presets)} otherwise than the build")
    expect(readme.count(b"\n") > 10 and readme.count(b"\n") == readme.count(b"\r\n"), "README.txt does not end every line with CRLF")
    for place in (b"C:\\Program Files\\Common Files\\VST3", b"%USERPROFILE%\\Documents\\VST3 Presets\\TARNE AUDIO\\Velmora", b"velmora-render.exe"):
        expect(place in readme, f"README.txt does not say {place.decode()}")


def check_unpacked_render(archive, top, scratch):
    """The unpacked velmora-render.exe takes the plug-in beside it and renders with it."""
    with zipfile.ZipFile(archive) as z:
        z.extractall(f"{scratch}/unpacked")
    folder = f"{scratch}/unpacked/{top}"
    script = f"{scratch}/unpacked.cmd"
    render = windows_path(f"{folder}/velmora-render.exe")
    with open(script, "w", newline="\r\n") as f:
        f.write(f'@echo off\n"{render}" --help\nif errorlevel 1 exit /b 1\n'
                f'"{render}" --quiet --ir --length 0.5 --preset "Big Hall 4.5" {windows_path(scratch + "/ir.wav")}\nif errorlevel 1 exit /b 1\n')
    with WineSession(f"{scratch}/wine-unpacked", f"{scratch}/x-unpacked") as wine:
        result = wine.run("cmd", "/c", windows_path(script))
    expect(result.returncode == 0, f"the unpacked velmora-render.exe failed: {result.stdout}{result.stderr}")
    expect(windows_path(f"{folder}/VST3/Velmora.vst3") in result.stdout, "the unpacked velmora-render.exe does not take the plug-in beside it")
    expect(os.path.getsize(f"{scratch}/ir.wav") > 40000 if os.path.exists(f"{scratch}/ir.wav") else False,
           "the unpacked velmora-render.exe wrote no impulse response")


def check_installer(setup, scratch, factory_presets):
    with WineSession(f"{scratch}/wine-install", f"{scratch}/x-install") as wine:
        program_files = f"{wine.drive_c}/Program Files"
        documents = [folder for folder in glob.glob(f"{wine.drive_c}/users/*/Documents") if "/users/Public/" not in folder]
        expect(len(documents) == 1, f"not one user's Documents folder in the Wine prefix: {documents}")
        presets = f"{documents[0]}/VST3 Presets/TARNE AUDIO/Velmora"
        bundle = f"{program_files}/Common Files/VST3/Velmora.vst3"
        installed = [f"{bundle}/Contents/x86_64-win/Velmora.vst3", f"{program_files}/TARNE AUDIO/Velmora/velmora-render.exe",
                     f"{program_files}/TARNE AUDIO/Velmora/README.txt", f"{program_files}/TARNE AUDIO/Velmora/Manual/manual.md",
                     f"{program_files}/TARNE AUDIO/Velmora/uninstall.exe"]

        result = wine.run(windows_path(setup), "/S")
        expect(result.returncode == 0, f"the silent install failed ({result.returncode}): {result.stdout}{result.stderr}")
        for path in installed:
            expect(os.path.isfile(path), f"the installer did not install {os.path.relpath(path, wine.drive_c)}")
        found = set(os.listdir(presets)) if os.path.isdir(presets) else set()
        expect(found == factory_presets, f"the installer put presets {sorted(found ^ factory_presets)} otherwise than the build")

        own_preset = f"{presets}/My Own Hall.vstpreset"
        os.makedirs(presets, exist_ok=True)
        with open(own_preset, "wb") as f:
            f.write(b"VST3")
        result = wine.run(f"C:\\Program Files\\TARNE AUDIO\\Velmora\\uninstall.exe", "/S")
        wine.wait_until_idle()
        expect(result.returncode == 0, f"the silent uninstall failed ({result.returncode}): {result.stderr}")
        for path in (bundle, f"{program_files}/TARNE AUDIO"):
            expect(not os.path.exists(path), f"the uninstaller left {os.path.relpath(path, wine.drive_c)}")
        expect(os.listdir(presets) == ["My Own Hall.vstpreset"] if os.path.isdir(presets) else False,
               "the uninstaller did not remove exactly the factory presets")


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    source_dir, linux_build, windows_build, version = sys.argv[1:]
    top = f"Velmora-{version}-windows-x64"
    factory_presets = set(name for name in os.listdir(f"{linux_build}/presets/vst3") if name.endswith(".vstpreset"))
    scratch = tempfile.mkdtemp(prefix="velmora-windows-packages.")
    try:
        # Without the Windows build nothing is written, not even in part.
        failed = f"{scratch}/failed"
        result = subprocess.run([sys.executable, "-B", f"{source_dir}/packaging/windows/make_windows_packages.py", version, source_dir,
                                 linux_build, f"{scratch}/no-windows-build", failed], capture_output=True, text=True)
        expect(result.returncode != 0 and "build it first" in result.stderr, "packaging without the Windows build did not fail")
        expect(not os.listdir(failed) if os.path.isdir(failed) else True, "packaging without the Windows build left files")

        out = f"{scratch}/out"
        subprocess.run([sys.executable, "-B", f"{source_dir}/packaging/windows/make_windows_packages.py", version, source_dir, linux_build,
                        windows_build, out], check=True)
        made = sorted(os.listdir(out))
        expect(made == [f"{top}-setup.exe", f"{top}.zip"] or made == [f"{top}.zip"], f"stray files in the output folder: {made}")
        check_zip(f"{out}/{top}.zip", top, factory_presets)
        check_unpacked_render(f"{out}/{top}.zip", top, scratch)
        if os.path.exists(f"{out}/{top}-setup.exe"):
            check_installer(f"{out}/{top}-setup.exe", scratch, factory_presets)
        else:
            print("no installer made (makensis missing): only the zip checked")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        sys.exit(f"{len(failures)} problems with the Windows packages")
    print("Windows packages checked")


if __name__ == "__main__":
    main()
