#!/usr/bin/env bash
# Builds everything and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
build
ctest --test-dir "$build_dir" --output-on-failure --timeout 600
