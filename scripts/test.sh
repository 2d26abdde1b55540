#!/usr/bin/env bash
# Builds everything and runs the tests, in parallel:
#   ./scripts/test.sh          the unit, gui, host and daw tests (see tests/CMakeLists.txt)
#   ./scripts/test.sh --full   those, then the sanitized builds and the fuzzers (scripts/sanitize.sh),
#                              then the Windows build (scripts/build-windows.sh) checked under Wine
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

case "${1:-}" in
    "") full=false ;;
    --full) full=true ;;
    *) echo "usage: $0 [--full]" >&2; exit 2 ;;
esac

install_packages
build
ctest --test-dir "$build_dir" --output-on-failure --timeout 600 --parallel "$(nproc)" --label-exclude '^windows?$'
# The window tests drive real hosts' windows by simulated mouse and keys on a busy machine; one
# that fails runs once more, and its first run's output stays in the log.
ctest --test-dir "$build_dir" --output-on-failure --timeout 600 --parallel "$(nproc)" --label-regex '^window$' \
    --repeat until-pass:2

if $full; then
    "$repo_root/scripts/sanitize.sh" address
    "$repo_root/scripts/sanitize.sh" thread
    "$repo_root/scripts/build-windows.sh"
    cmake -S "$repo_root" -B "$build_dir" -DVELMORA_WINDOWS_BUILD_DIR="$repo_root/build-windows"
    cmake --build "$build_dir" --parallel "$(nproc)"
    ctest --test-dir "$build_dir" --output-on-failure --timeout 600 --parallel "$(nproc)" --label-regex '^windows$'
fi
