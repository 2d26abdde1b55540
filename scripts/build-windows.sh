#!/usr/bin/env bash
# Cross-builds Velmora for 64-bit Windows with Debian's MinGW-w64, in build-windows/:
#   ./scripts/build-windows.sh [targets...]   the VST3, velmora-render.exe and the Windows test
#                                             programs (all targets when none are named)
# The framework reads pictures with the system's libjpeg and libpng, which Debian does not ship
# for MinGW: both are built once, as static libraries, from Debian's own source packages, into
# build-windows/deps/prefix.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

windows_dir="$repo_root/build-windows"
deps_dir="$windows_dir/deps"
deps_prefix="$deps_dir/prefix"
toolchain="$repo_root/cmake/WindowsToolchain.cmake"

jobs=(nice -n 5)

install_windows_packages() {
    packages=("${windows_packages[@]}")
    install_packages
}

enable_debian_sources() {
    if grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return
    fi
    as_root tee /etc/apt/sources.list.d/velmora-deb-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    as_root apt-get update -qq
}

# Unpacks a Debian source package in a folder of its own and prints the path of its tree.
unpack_source() {
    local package=$1 folder="$deps_dir/src/$1"
    rm -rf "$folder"
    mkdir -p "$folder"
    (cd "$folder" && apt-get source -qq "$package" >/dev/null 2>&1)
    find "$folder" -mindepth 1 -maxdepth 1 -type d
}

build_static_library() {
    local source=$1 name=$2
    shift 2
    "${jobs[@]}" cmake -S "$source" -B "$deps_dir/build/$name" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$deps_prefix" "$@" >/dev/null
    "${jobs[@]}" cmake --build "$deps_dir/build/$name" --parallel 2
    cmake --install "$deps_dir/build/$name" >/dev/null
}

build_libjpeg() {
    [ -f "$deps_prefix/lib/libjpeg.a" ] && return
    local source
    source=$(unpack_source libjpeg-turbo)
    build_static_library "$source" libjpeg -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    # The framework's reader includes libjpeg's internal header, which the install leaves out.
    cp "$source/jpegint.h" "$deps_prefix/include/"
    # The framework declares libjpeg inside a namespace of its own after windows.h is read; the
    # type "boolean" must exist there too, so jconfig.h declares it whether or not rpcndr.h did.
    sed -i '/^#ifndef __RPCNDR_H__/{N;N;s/^#ifndef __RPCNDR_H__[^\n]*\n\(typedef unsigned char boolean;\)\n#endif/\1/}' \
        "$deps_prefix/include/jconfig.h"
    if grep -q '__RPCNDR_H__' "$deps_prefix/include/jconfig.h"; then
        echo "jconfig.h still declares boolean only without rpcndr.h" >&2
        exit 1
    fi
}

build_libpng() {
    [ -f "$deps_prefix/lib/libpng.a" ] && return
    local source
    source=$(unpack_source libpng1.6)
    build_static_library "$source" libpng -DPNG_SHARED=OFF -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
}

build_velmora() {
    "${jobs[@]}" cmake -S "$repo_root" --preset windows
    "${jobs[@]}" cmake --build "$windows_dir" --parallel 2 ${1:+--target} "$@"
}

install_windows_packages
enable_debian_sources
build_libjpeg
build_libpng
build_velmora "$@"
