#!/usr/bin/env bash
# Installs what the build needs, builds Velmora (VST3, LV2, Standalone) and its tools, installs
# the plug-ins into ~/.vst3 and ~/.lv2 and velmora-render into ~/.local/bin, shows what a host
# sees of the installed VST3 and renders the demo into out/demo.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
build --target Velmora_All velmora-info velmora-render

artefacts="$build_dir/Velmora_artefacts/Release"
install_bundle() {
    local bundle=$1 destination=$2
    mkdir -p "$destination"
    rm -rf "$destination/$(basename "$bundle").new"
    cp -R "$bundle" "$destination/$(basename "$bundle").new"
    rm -rf "${destination:?}/$(basename "$bundle")"
    mv "$destination/$(basename "$bundle").new" "$destination/$(basename "$bundle")"
    echo "Installed $destination/$(basename "$bundle")"
}
install_bundle "$artefacts/VST3/Velmora.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/Velmora.lv2" "$HOME/.lv2"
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
