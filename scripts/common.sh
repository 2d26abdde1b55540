# Shared by the install and test scripts: packages, configure and build.
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="${VELMORA_BUILD_DIR:-$repo_root/build}"

packages=(
    build-essential cmake ninja-build pkg-config
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev libxcursor-dev
    libxext-dev libxinerama-dev libxrandr-dev libxrender-dev libgl-dev
    libgtest-dev libbenchmark-dev libjack-jackd2-dev
    xvfb xauth
    ardour lilv-utils lv2-dev gdb
    jalv jackd2 xdotool openbox xsettingsd x11-utils x11-xserver-utils imagemagick python3 valgrind
    lintian
    clang libclang-rt-14-dev
    dragonfly-reverb-lv2 calf-plugins
)

# The Windows cross build (scripts/build-windows.sh) and its tests under Wine.
windows_packages=(
    cmake ninja-build juce-modules-source dpkg-dev
    g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
    googletest wine64 icoutils xvfb xauth nsis python3
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
    local missing=()
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

build() {
    cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build "$build_dir" --parallel "$(nproc)" "$@"
}
