#!/usr/bin/env bash
# Builds the release packages into out/packages/ and checks the .deb with lintian:
#   velmora_<version>_amd64.deb            for Debian 12 and Ubuntu 22.04 or later
#   Velmora-<version>-linux-x86_64.tar.gz  the same files, with install.sh and uninstall.sh
# and, when the Windows build (scripts/build-windows.sh) is there or --windows asks for it:
#   Velmora-<version>-windows-x64.zip        the Windows files, laid out for where they go
#   Velmora-<version>-windows-x64-setup.exe  an installer of the same (needs makensis, nsis)
#
#   ./scripts/package.sh                  build the packages
#   ./scripts/package.sh --windows        build the Windows build as well, and its packages
#   ./scripts/package.sh --into FOLDER    build them into another folder (the package test does)
#   ./scripts/package.sh --check FILE.deb run only lintian on a .deb
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

windows_dir="$repo_root/build-windows"

# Lintian has no error or warning left to explain. Its informational notes, which do not fail
# the check, are:
# - hardening-no-bindnow, hardening-no-fortify-functions: the release build uses the compiler's
#   default flags, which the sound is verified with;
# - spelling-error-in-binary: misspellings inside the plug-in framework's own strings.
check_with_lintian() {
    lintian --fail-on error,warning "$1"
}

make_packages() {
    local folder=$1
    install_packages
    build --target Velmora_All Velmora_VST3_Presets velmora-render Velmora_Package_Files
    rm -rf "$folder"
    (cd "$build_dir" && cpack -G "DEB;TGZ" -B "$folder" >/dev/null)
    rm -rf "$folder/_CPack_Packages"
    check_with_lintian "$folder"/velmora_*_amd64.deb
    ls -l "$folder"
}

windows_build_exists() {
    [ -f "$windows_dir/tools/velmora-render.exe" ] && [ -d "$windows_dir/Velmora_artefacts/Release/VST3/Velmora.vst3" ]
}

# Takes the factory presets from the Linux build, which make_packages has just built.
make_windows_packages() {
    local folder=$1 version
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
    python3 -B "$repo_root/packaging/windows/make_windows_packages.py" "$version" "$repo_root" "$build_dir" "$windows_dir" "$folder"
}

usage() {
    echo "usage: $0 [--windows] [--into FOLDER] | --check FILE.deb" >&2
    exit 2
}

folder="$repo_root/out/packages" windows=auto
while [ $# -gt 0 ]; do
    case "$1" in
        --windows) windows=yes; shift ;;
        --into) [ $# -ge 2 ] || usage; folder=$(realpath -m "$2"); shift 2 ;;
        --check) [ $# -eq 2 ] || usage; check_with_lintian "$2"; exit ;;
        *) usage ;;
    esac
done

if [ "$windows" = yes ]; then
    "$repo_root/scripts/build-windows.sh" Velmora_VST3 velmora-render
fi
make_packages "$folder"
if [ "$windows" = yes ] || windows_build_exists; then
    make_windows_packages "$folder"
    ls -l "$folder"/*windows*
fi
