#!/usr/bin/env bash
# Builds the tests under one of clang's sanitizers, in a folder of its own, and runs them:
#   ./scripts/sanitize.sh address   address and undefined-behaviour sanitizers over the machine,
#                                   processor, state, editor and concurrency tests, and each
#                                   libFuzzer target for 20 s from its seed corpus
#   ./scripts/sanitize.sh thread    the thread sanitizer over the concurrency tests
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

sanitizer=${1:-}
if [ "$sanitizer" != address ] && [ "$sanitizer" != thread ]; then
    echo "usage: $0 address|thread" >&2
    exit 2
fi

install_packages
sanitized_dir="$build_dir/sanitized-$sanitizer"

# RelWithDebInfo at -O1, not Release: the framework's recommended flags add -O3 to Release builds,
# which costs minutes of compile time and finds nothing that -O1 does not.
flags="-O1 -g1 -DNDEBUG"
cmake -S "$repo_root" -B "$sanitized_dir" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
    -DVELMORA_SANITIZER="$sanitizer"

# The framework's LV2 manifest helper runs the sanitized plug-in binary during the build; what the
# framework leaves allocated at its exit is not this build's concern.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$sanitized_dir" --target sanitized_tests --parallel "$(nproc)"

ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1" \
UBSAN_OPTIONS="print_stacktrace=1" \
TSAN_OPTIONS="second_deadlock_stack=1" \
    ctest --test-dir "$sanitized_dir" --output-on-failure --timeout 900 --parallel "$(nproc)"
