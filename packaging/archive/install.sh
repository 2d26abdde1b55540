#!/bin/sh
# Installs Velmora for this user: the plug-ins into ~/.vst3 and ~/.lv2, the factory presets for
# VST3 hosts, and the programs velmora and velmora-render into ~/.local/bin.
set -eu
here=$(cd "$(dirname "$0")" && pwd)

# Copies a folder beside its destination first, so an interrupted install leaves the old one whole.
install_folder() {
    mkdir -p "$(dirname "$2")"
    rm -rf "$2.new"
    cp -R "$1" "$2.new"
    rm -rf "$2"
    mv "$2.new" "$2"
    echo "Installed $2"
}

install_program() {
    mkdir -p "$HOME/.local/bin"
    cp "$1" "$HOME/.local/bin/$2.new"
    chmod 755 "$HOME/.local/bin/$2.new"
    mv "$HOME/.local/bin/$2.new" "$HOME/.local/bin/$2"
    echo "Installed $HOME/.local/bin/$2"
}

install_folder "$here/lib/vst3/Velmora.vst3" "$HOME/.vst3/Velmora.vst3"
install_folder "$here/lib/lv2/Velmora.lv2" "$HOME/.lv2/Velmora.lv2"
install_folder "$here/share/vst3/presets/TARNE AUDIO/Velmora" "$HOME/.vst3/presets/TARNE AUDIO/Velmora"
install_program "$here/bin/velmora" velmora
install_program "$here/bin/velmora-render" velmora-render

case ":$PATH:" in
    *":$HOME/.local/bin:"*) ;;
    *) echo "($HOME/.local/bin is not on your PATH; add it to run velmora and velmora-render by name)" ;;
esac
