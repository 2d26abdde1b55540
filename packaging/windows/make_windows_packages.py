#!/usr/bin/env python3
"""Makes the Windows downloads from the Windows build, with the factory presets the Linux build
writes and the manual from the source tree:

  make_windows_packages.py VERSION SOURCE_DIR LINUX_BUILD WINDOWS_BUILD OUT_FOLDER

  Velmora-VERSION-windows-x64.zip        the files, laid out for where they go, and README.txt
  Velmora-VERSION-windows-x64-setup.exe  an installer, when makensis is on the PATH

Each file appears whole or not at all: it is written under a hidden name and renamed at the end."""

import ntpath
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

VST3_IN_BUILD = "Velmora_artefacts/Release/VST3/Velmora.vst3"
RENDER_IN_BUILD = "tools/velmora-render.exe"
PRESETS_IN_LINUX_BUILD = "presets/vst3"
PRESETS_IN_PACKAGE = "VST3 Presets/TARNE AUDIO/Velmora"
HERE = os.path.dirname(os.path.abspath(__file__))


def with_crlf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def package_files(version, source_dir, linux_build, windows_build):
    """(path in the package, file to take it from, or bytes) of every file, in a fixed order."""
    files = []

    def add_tree(folder, destination, keep=lambda name: True):
        for root, directories, names in os.walk(folder):
            directories.sort()
            for name in sorted(names):
                if keep(name):
                    relative = os.path.relpath(os.path.join(root, name), folder)
                    files.append((f"{destination}/{relative}", os.path.join(root, name)))

    def require(path):
        if not os.path.exists(path):
            sys.exit(f"missing {path}: build it first")
        return path

    add_tree(require(f"{windows_build}/{VST3_IN_BUILD}"), "VST3/Velmora.vst3")
    add_tree(require(f"{linux_build}/{PRESETS_IN_LINUX_BUILD}"), PRESETS_IN_PACKAGE, lambda name: name.endswith(".vstpreset"))
    files.append(("velmora-render.exe", require(f"{windows_build}/{RENDER_IN_BUILD}")))
    add_tree(require(f"{source_dir}/docs"), "Manual", lambda name: name.endswith((".md", ".png")))
    with open(f"{HERE}/README.txt", encoding="utf-8") as readme:
        files.append(("README.txt", with_crlf(readme.read().replace("@VERSION@", version))))
    with open(f"{source_dir}/packaging/copyright", encoding="utf-8") as notice:
        files.append(("LICENCE.txt", with_crlf(notice.read())))
    return files


class PendingFile:
    """A hidden file beside the target, renamed to it on commit and removed otherwise."""

    def __init__(self, target):
        self.target = target
        handle, self.path = tempfile.mkstemp(prefix="." + os.path.basename(target) + ".", dir=os.path.dirname(target))
        os.close(handle)

    def __enter__(self):
        return self

    def __exit__(self, failure, *_):
        if failure is None:
            os.chmod(self.path, 0o644)
            os.replace(self.path, self.target)
        elif os.path.exists(self.path):
            os.remove(self.path)


def write_zip(files, top, target):
    with PendingFile(target) as pending:
        with zipfile.ZipFile(pending.path, "w", zipfile.ZIP_DEFLATED) as archive:
            for name, content in files:
                if isinstance(content, bytes):
                    archive.writestr(zipfile.ZipInfo(f"{top}/{name}", date_time=(2026, 1, 1, 0, 0, 0)), content, zipfile.ZIP_DEFLATED)
                else:
                    archive.write(content, f"{top}/{name}")


def installed_path(name):
    """Where the installer puts a file of the package, in NSIS's terms."""
    for prefix, folder in (("VST3/", "$COMMONFILES64\\VST3"), ("VST3 Presets/", "$DOCUMENTS\\VST3 Presets")):
        if name.startswith(prefix):
            return folder + "\\" + name[len(prefix):].replace("/", "\\")
    return "$INSTDIR\\" + name.replace("/", "\\")


def write_installer(files, version, target):
    """Puts the files where the archive's README says they go and registers an uninstaller that
    removes them again, and only them."""
    with tempfile.TemporaryDirectory() as staging, PendingFile(target) as pending:
        for name, content in files:
            path = os.path.join(staging, "files", name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if isinstance(content, bytes):
                with open(path, "wb") as out:
                    out.write(content)
            else:
                shutil.copyfile(content, path)

        install, uninstall = [], []
        for name, _ in files:
            installed = installed_path(name)
            install += [f'SetOutPath "{ntpath.dirname(installed)}"', f'File "/oname={installed}" "{staging}/files/{name}"']
            uninstall.append(f'Delete "{installed}"')
        # Then every folder the files made, the deepest first; RMDir leaves a folder that still
        # holds something, such as the user's own presets.
        folders = set()
        for name, _ in files:
            folder = ntpath.dirname(installed_path(name))
            while folder not in ("$INSTDIR", "$DOCUMENTS", "$COMMONFILES64\\VST3"):
                folders.add(folder)
                folder = folder.rsplit("\\", 1)[0]
        uninstall += [f'RMDir "{folder}"' for folder in sorted(folders, key=lambda f: f.count("\\"), reverse=True)]
        with open(os.path.join(staging, "install_files.nsh"), "w") as out:
            out.write("\n".join(install) + "\n")
        with open(os.path.join(staging, "uninstall_files.nsh"), "w") as out:
            out.write("\n".join(uninstall) + "\n")

        result = subprocess.run(["makensis", "-V2", "-INPUTCHARSET", "UTF8", f"-DVERSION={version}", f"-DOUTFILE={pending.path}",
                                 f"-DSTAGING={staging}", f"{HERE}/installer.nsi"], capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError("makensis failed:\n" + result.stdout + result.stderr)


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    version, source_dir, linux_build, windows_build, out = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    files = package_files(version, source_dir, linux_build, windows_build)
    top = f"Velmora-{version}-windows-x64"
    write_zip(files, top, f"{out}/{top}.zip")
    print(f"{out}/{top}.zip")
    if shutil.which("makensis"):
        write_installer(files, version, f"{out}/{top}-setup.exe")
        print(f"{out}/{top}-setup.exe")
    else:
        print("no makensis (Debian package nsis): no installer")


if __name__ == "__main__":
    main()
