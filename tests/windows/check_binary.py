#!/usr/bin/env python3
"""Checks a binary of the Windows build from Linux:
  check_binary.py imports FILE            it loads no DLL but Windows' own
  check_binary.py exports FILE NAME...    it exports exactly these names
  check_binary.py version FILE KEY=VALUE  its version resource holds these entries; the keys
                                          FixedFileVersion and FixedProductVersion are the
                                          numeric versions, the others strings
"""

import re
import struct
import subprocess
import sys

OBJDUMP = "x86_64-w64-mingw32-objdump"

# DLLs every Windows installation has. The runtimes a MinGW build may depend on (libstdc++-6,
# libgcc_s_seh-1, libwinpthread-1) and libraries such as zlib1 are not among them.
WINDOWS_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "dwmapi.dll", "dxgi.dll",
    "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll",
    "opengl32.dll", "rpcrt4.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "uxtheme.dll",
    "version.dll", "winmm.dll", "wininet.dll", "ws2_32.dll", "wsock32.dll",
}


def private_headers(path):
    return subprocess.run([OBJDUMP, "-p", path], check=True, capture_output=True, text=True).stdout


def imported_dlls(path):
    return {m.lower() for m in re.findall(r"^\s*DLL Name: (\S+)$", private_headers(path), re.M)}


def exported_names(path):
    headers = private_headers(path)
    table = headers.split("[Ordinal/Name Pointer] Table", 1)
    if len(table) < 2:
        return set()
    names = set()
    for line in table[1].splitlines()[1:]:
        entry = re.match(r"^\s*\[\s*\d+\]\s+(\S+)$", line)
        if not entry:
            break
        names.add(entry.group(1))
    return names


def version_resource(path):
    blob = subprocess.run(["wrestool", "--extract", "--raw", "--type=version", path],
                          check=True, capture_output=True).stdout
    if not blob:
        raise SystemExit(f"{path} has no version resource")
    return blob


def align4(offset):
    return (offset + 3) & ~3


def version_blocks(blob, start=0, end=None):
    """(key, value bytes, is text, children) of each VS_VERSIONINFO block from start to end."""
    end = len(blob) if end is None else end
    offset = start
    while offset + 6 <= end:
        length, value_length, value_is_text = struct.unpack_from("<HHH", blob, offset)
        if length == 0:
            break
        key_end = offset + 6
        while blob[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = blob[offset + 6:key_end].decode("utf-16-le")
        value_start = align4(key_end + 2)
        value_bytes = value_length * 2 if value_is_text else value_length
        value = blob[value_start:value_start + value_bytes]
        children = list(version_blocks(blob, align4(value_start + value_bytes), offset + length))
        yield key, value, bool(value_is_text), children
        offset = align4(offset + length)


def version_entries(path):
    (root_key, fixed, _, children), = version_blocks(version_resource(path))
    assert root_key == "VS_VERSION_INFO", root_key
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    assert signature == 0xFEEF04BD, hex(signature)

    def dotted(most, least):
        return f"{most >> 16}.{most & 0xFFFF}.{least >> 16}.{least & 0xFFFF}"

    entries = {"FixedFileVersion": dotted(file_ms, file_ls),
               "FixedProductVersion": dotted(product_ms, product_ls)}
    for key, _, _, tables in children:
        if key != "StringFileInfo":
            continue
        for _, _, _, strings in tables:
            for name, value, _, _ in strings:
                entries[name] = value.decode("utf-16-le").rstrip("\0")
    return entries


def check_imports(path):
    foreign = sorted(imported_dlls(path) - WINDOWS_DLLS)
    if foreign:
        return f"{path} needs DLLs that Windows does not have: {', '.join(foreign)}"
    return None


def check_exports(path, expected):
    found = exported_names(path)
    if found != set(expected):
        return f"{path} exports {sorted(found)}, not {sorted(expected)}"
    return None


def check_version(path, expected_pairs):
    entries = version_entries(path)
    wrong = [f"{key}: {entries.get(key)!r}, not {value!r}"
             for key, value in (pair.split("=", 1) for pair in expected_pairs)
             if entries.get(key) != value]
    if wrong:
        return f"{path}'s version resource differs:\n  " + "\n  ".join(wrong)
    return None


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    command, path, rest = argv[1], argv[2], argv[3:]
    checks = {
        "imports": lambda: check_imports(path),
        "exports": lambda: check_exports(path, rest),
        "version": lambda: check_version(path, rest),
    }
    if command not in checks:
        raise SystemExit(__doc__)
    problem = checks[command]()
    if problem:
        print(problem, file=sys.stderr)
        return 1
    print(f"{path}: {command} as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
