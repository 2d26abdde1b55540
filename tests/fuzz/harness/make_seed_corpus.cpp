// Writes real state blocks and preset files into the seed corpus folders given as arguments.

#include "StateRig.h"
#include "state/FactoryPresets.h"
#include "state/PresetFiles.h"
#include "state/StateBlock.h"
#include "state/StateProperties.h"

namespace
{
// The block pairs the parameters as they stand at the call with the given other slot, so what was
// loaded last decides the live half.
void writeBlock (StateRig& rig, const halyard::SlotSettings& other, int activeSlot, const juce::File& file)
{
    juce::MemoryBlock block;
    halyard::writeStateBlock (rig.parameters.copyState(), halyard::makeOtherSlotTree (rig.slotParameters, other, activeSlot), block);
    file.replaceWithData (block.getData(), block.getSize());
}

// The index must be within the factory presets, since it is used unchecked to look up the name.
void load (StateRig& rig, int factoryIndex)
{
    auto state = rig.parameters.state;
    halyard::applyPresetValues (rig.slotParameters, state, halyard::parseFactoryPreset (factoryIndex),
                                halyard::factoryPresets[static_cast<size_t> (factoryIndex)].name, {});
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
        return 1;

    // Declared before the rig so that the framework is up before the processor exists and goes
    // down after it.
    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File blocks (argv[1]), presets (argv[2]);
    StateRig rig;

    const auto defaults = halyard::captureSlotSettings (rig.slotParameters, rig.parameters.state);
    writeBlock (rig, defaults, 0, blocks.getChildFile ("fresh"));

    load (rig, 35);
    // Kept before the next load replaces the values, so the block pairs preset 22 as live with
    // preset 35 as the other slot.
    const auto dual = halyard::captureSlotSettings (rig.slotParameters, rig.parameters.state);
    load (rig, 22);
    rig.parameters.state.setProperty (halyard::property::mixLock, true, nullptr);
    rig.parameters.state.setProperty (halyard::property::editorWidth, 1300, nullptr);
    writeBlock (rig, dual, 1, blocks.getChildFile ("b-active"));

    // Saved while preset 22 is still loaded; the file holds whatever the parameters are now.
    halyard::writePresetFile (presets.getChildFile ("dark-cathedral.tapreset"), rig.slotParameters);
    load (rig, 35);
    halyard::writePresetFile (presets.getChildFile ("echo-into-plate.tapreset"), rig.slotParameters);
    return 0;
}
