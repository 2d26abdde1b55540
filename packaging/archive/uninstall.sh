#!/bin/sh
# Removes what install.sh installed. User preset files in ~/Documents/TARNE AUDIO stay.
set -eu
for path in "$HOME/.vst3/Velmora.vst3" "$HOME/.lv2/Velmora.lv2" "$HOME/.vst3/presets/TARNE AUDIO/Velmora" \
            "$HOME/.local/bin/velmora" "$HOME/.local/bin/velmora-render"; do
    if [ -e "$path" ]; then
        rm -rf "$path"
        echo "Removed $path"
    fi
done
rmdir "$HOME/.vst3/presets/TARNE AUDIO" 2>/dev/null || true
