// Any bytes in a file chosen as a user preset.

#include "FuzzRig.h"
#include "state/PresetFiles.h"

// Each input overwrites one temporary file, which both preset readers then parse; values that are
// read go into a rig kept across inputs, and the bounds check traps on a bad result.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    startFramework();
    static FuzzRig rig;
    static const juce::TemporaryFile temporary (".tapreset");
    const auto& file = temporary.getFile();

    if (! file.replaceWithData (data, size))
        return 0;

    halyard::readPresetReference (file);
    if (const auto values = halyard::readPresetFile (file))
    {
        // ValueTree copies share their data, so this handle edits the rig's own state.
        auto state = rig.parameters.state;
        halyard::applyPresetValues (rig.slotParameters, state, *values, halyard::presetNameOf (file), file.getFullPathName());
        requireSoundSettings (rig, halyard::captureSlotSettings (rig.slotParameters, state));
    }
    return 0;
}
