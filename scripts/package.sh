#!/usr/bin/env bash
# Builds the release packages into out/packages/ and checks the .deb with lintian:
#   velmora_<version>_amd64.deb            for Debian 12 and Ubuntu 22.04 or later
#   Velmora-<version>-linux-x86_64.tar.gz  the same files, with install.sh and uninstall.sh
#
#   ./scripts/package.sh                  build both packages
#   ./scripts/package.sh --into FOLDER    build both into another folder (the package test does)
#   ./scripts/package.sh --check FILE.deb run only lintian on a .deb
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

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

case "${1:-}" in
    "") make_packages "$repo_root/out/packages" ;;
    --into) make_packages "$(realpath -m "$2")" ;;
    --check) check_with_lintian "$2" ;;
    *) echo "usage: $0 [--into FOLDER | --check FILE.deb]" >&2; exit 2 ;;
esac
