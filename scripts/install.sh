#!/usr/bin/env bash
# Installs what the build needs, builds Velmora (VST3, LV2, Standalone), installs the
# plug-ins into ~/.vst3 and ~/.lv2 and shows what a host sees of the installed VST3.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
build --target Velmora_All velmora-info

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
