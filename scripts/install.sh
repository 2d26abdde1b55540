#!/usr/bin/env bash
# Installs what the build needs, builds Velmora (VST3, LV2, Standalone) and its tools, installs
# the plug-ins into ~/.vst3 and ~/.lv2, the factory presets for VST3 hosts into
# ~/.vst3/presets/TARNE AUDIO/Velmora and velmora-render into ~/.local/bin, shows what a host
# sees of the installed VST3 and renders the demo into out/demo.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
build --target Velmora_All Velmora_VST3_Presets velmora-info velmora-render

artefacts="$build_dir/Velmora_artefacts/Release"
# Copies a folder beside its destination first, so an interrupted install leaves the old one whole.
install_folder() {
    local source=$1 target=$2
    mkdir -p "$(dirname "$target")"
    rm -rf "$target.new"
    cp -R "$source" "$target.new"
    rm -rf "${target:?}"
    mv "$target.new" "$target"
    echo "Installed $target"
}
install_folder "$artefacts/VST3/Velmora.vst3" "$HOME/.vst3/Velmora.vst3"
install_folder "$artefacts/LV2/Velmora.lv2" "$HOME/.lv2/Velmora.lv2"
install_folder "$build_dir/presets/vst3" "$HOME/.vst3/presets/TARNE AUDIO/Velmora"
echo "Standalone: $artefacts/Standalone/Velmora"
echo

"$build_dir/tools/velmora-info" "$HOME/.vst3/Velmora.vst3"

bin_dir="$HOME/.local/bin"
mkdir -p "$bin_dir"
install -m 755 "$build_dir/tools/velmora-render" "$bin_dir/velmora-render.new"
mv "$bin_dir/velmora-render.new" "$bin_dir/velmora-render"
echo
echo "Installed $bin_dir/velmora-render"
case ":$PATH:" in
    *":$bin_dir:"*) ;;
    *) echo "($bin_dir is not on your PATH; add it to run velmora-render by name)" ;;
esac
echo

"$bin_dir/velmora-render" --plugin "$HOME/.vst3/Velmora.vst3" --demo "$repo_root/out/demo"
