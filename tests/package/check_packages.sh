#!/usr/bin/env bash
# Makes the release packages from the build, checks what they hold, installs the .deb into a
# scratch root and loads its plug-ins there through the host tests, runs its velmora-render,
# installs and removes the archive for a scratch user, and runs lintian on the .deb.
#   check_packages.sh BUILD_DIR HOST_TESTS SOURCE_DIR
set -euo pipefail
build_dir=$1 host_tests=$2 source_dir=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-packages.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_in() { # LISTING PATH...
    local listing=$1; shift
    for path in "$@"; do grep -qxF "$path" "$listing" || fail "missing $path"; done
}

(cd "$build_dir" && cpack -G "DEB;TGZ" -B "$scratch" >/dev/null)
deb=$(ls "$scratch"/velmora_*_amd64.deb)
archive=$(ls "$scratch"/Velmora-*-linux-x86_64.tar.gz)
top=$(basename "$archive" .tar.gz)

dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' > "$scratch/deb.txt"
expect_in "$scratch/deb.txt" \
    /usr/lib/vst3/Velmora.vst3/Contents/x86_64-linux/Velmora.so \
    /usr/lib/lv2/Velmora.lv2/manifest.ttl /usr/lib/lv2/Velmora.lv2/presets.ttl /usr/lib/lv2/Velmora.lv2/libVelmora.so \
    /usr/bin/velmora /usr/bin/velmora-render \
    /usr/share/applications/velmora.desktop /usr/share/icons/hicolor/256x256/apps/velmora.png \
    /usr/share/man/man1/velmora-render.1.gz /usr/share/man/man1/velmora.1.gz \
    /usr/share/doc/velmora/copyright /usr/share/doc/velmora/changelog.gz /usr/share/doc/velmora/manual.md \
    /usr/share/doc/velmora/pictures/window.png /usr/share/doc/velmora/pictures/decay-t30.png
[ "$(grep -c '^/usr/share/vst3/presets/TARNE AUDIO/Velmora/.*\.vstpreset$' "$scratch/deb.txt")" -eq 43 ] || fail "the .deb does not hold 43 VST3 presets"
grep -q 'install.sh\|README$' "$scratch/deb.txt" && fail "the .deb holds the archive's own files"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libpng16-16 libfreetype6 libasound2; do
    [[ $depends == *"$library "* ]] || fail "Depends lacks $library: $depends"
done

tar -tzf "$archive" | sed 's|/$||' > "$scratch/archive.txt"
expect_in "$scratch/archive.txt" "$top/install.sh" "$top/uninstall.sh" "$top/README" \
    "$top/lib/vst3/Velmora.vst3/Contents/x86_64-linux/Velmora.so" "$top/lib/lv2/Velmora.lv2/manifest.ttl" \
    "$top/bin/velmora" "$top/bin/velmora-render" "$top/share/doc/velmora/manual.md"
[ "$(grep -c '\.vstpreset$' "$scratch/archive.txt")" -eq 43 ] || fail "the archive does not hold 43 VST3 presets"
tar -xzf "$archive" -C "$scratch"
for binary in "$top/bin/velmora" "$top/bin/velmora-render" "$top/lib/vst3/Velmora.vst3/Contents/x86_64-linux/Velmora.so"; do
    for needed in $(objdump -p "$scratch/$binary" | awk '/NEEDED/ { print $2 }'); do
        grep -qF "$needed" "$scratch/$top/README" || fail "the archive's README does not name $needed"
    done
done

root="$scratch/root"
dpkg -x "$deb" "$root"

# The .deb promises Debian 12 and Ubuntu 22.04 or later. Ubuntu 22.04 has the older C library of
# the two, glibc 2.35, and both have GCC 12's C++ library, whose newest symbols are GLIBCXX_3.4.30:
# a binary that asks for a newer version does not start there. Nor may a binary link a library
# beyond the C and C++ runtimes and the picture, font and compression libraries the framework draws
# with (and, for the Standalone, ALSA).
newest_version() { # BINARY PREFIX
    objdump -T "$1" | { grep -o "($2_[0-9.]*)" || true; } | tr -d '()' | sed "s/^$2_//" | sort -V | tail -1
}
is_at_most() { # VERSION LIMIT
    [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -1)" = "$2" ]
}
runtime_libraries="libc.so.6 libm.so.6 libstdc++.so.6 libgcc_s.so.1 libpthread.so.0 libdl.so.2 librt.so.1 ld-linux-x86-64.so.2"
drawing_libraries="libpng16.so.16 libjpeg.so.62 libfreetype.so.6 libz.so.1"
check_runs_on_promised_releases() { # BINARY ALLOWED_LIBRARIES
    local binary=$1 allowed=" $2 " glibc glibcxx
    glibc=$(newest_version "$binary" GLIBC)
    glibcxx=$(newest_version "$binary" GLIBCXX)
    [ -n "$glibc" ] && [ -n "$glibcxx" ] || fail "no glibc or libstdc++ symbol versions read from $binary"
    is_at_most "$glibc" 2.35 || fail "$binary needs GLIBC_$glibc, newer than Ubuntu 22.04's 2.35"
    is_at_most "$glibcxx" 3.4.30 || fail "$binary needs GLIBCXX_$glibcxx, newer than GCC 12's 3.4.30"
    for needed in $(objdump -p "$binary" | awk '/NEEDED/ { print $2 }'); do
        [[ $allowed == *" $needed "* ]] || fail "$binary links $needed, which the packages do not promise"
    done
}
for binary in usr/lib/vst3/Velmora.vst3/Contents/x86_64-linux/Velmora.so usr/lib/lv2/Velmora.lv2/libVelmora.so usr/bin/velmora-render; do
    check_runs_on_promised_releases "$root/$binary" "$runtime_libraries $drawing_libraries"
done
check_runs_on_promised_releases "$root/usr/bin/velmora" "$runtime_libraries $drawing_libraries libasound.so.2"

VELMORA_TEST_VST3="$root/usr/lib/vst3/Velmora.vst3" VELMORA_TEST_LV2="$root/usr/lib/lv2/Velmora.lv2" \
VELMORA_TEST_VST3_PRESETS="$root/usr/share/vst3/presets/TARNE AUDIO/Velmora" \
    "$host_tests" --gtest_brief=1 --gtest_filter='Vst3Host.*:Vst3Module.*:Lv2Host.*:Lv2Description.*:Vst3Presets.*:Lv2Presets.*:Exports.*'

render="$root/usr/bin/velmora-render"
"$render" --help | grep -qF "$root/usr/lib/vst3/Velmora.vst3" || fail "the packaged velmora-render does not use the packaged plug-in"
"$render" --quiet --ir "$scratch/ir.wav" --preset "Big Hall 4.5" --length 1 > "$scratch/render.txt"
[ -s "$scratch/ir.wav" ] || fail "the packaged velmora-render wrote no file"

home="$scratch/home"
mkdir -p "$home"
HOME="$home" "$scratch/$top/install.sh" > /dev/null
for path in .vst3/Velmora.vst3 .lv2/Velmora.lv2 ".vst3/presets/TARNE AUDIO/Velmora" .local/bin/velmora .local/bin/velmora-render; do
    [ -e "$home/$path" ] || fail "install.sh did not install ~/$path"
done
HOME="$home" "$home/.local/bin/velmora-render" --quiet --ir "$scratch/ir-home.wav" --length 0.5 > /dev/null
HOME="$home" "$scratch/$top/uninstall.sh" > /dev/null
[ -z "$(find "$home" -mindepth 1 -not -type d)" ] || fail "uninstall.sh left files behind: $(find "$home" -not -type d)"

"$source_dir/scripts/package.sh" --check "$deb"
echo "packages checked"
