// Writes real state blocks (project states and a host preset), preset files and LV2 states into the seed corpus folders given as
// arguments. An LV2 seed is the fuzz target's kind byte followed by its content; the state string
// seeds are the text the plug-in stores, and the same text with a damaged size.

#include "FuzzRig.h"
#include "state/FactoryPresets.h"
#include "state/HostPresets.h"
#include "state/PresetFiles.h"
#include "state/StateBlock.h"
#include "state/StateProperties.h"

#include <iostream>

namespace
{
// These match the first byte modulo 4 in the LV2 target: 0 offers a program number, 1 a string as
// it stands, 3 bytes that the target encodes in base64 first. Kind 2, a chunk, gets no seed here.
constexpr char lv2ProgramKind = 0, lv2StateStringKind = 1, lv2EncodedBlockKind = 3;

void writeBlock (FuzzRig& rig, const halyard::SlotSettings& other, int activeSlot, const juce::File& file, const juce::File& lv2File)
{
    juce::MemoryBlock block;
    halyard::writeStateBlock (rig.parameters.copyState(), halyard::makeOtherSlotTree (rig.slotParameters, other, activeSlot), block);
    file.replaceWithData (block.getData(), block.getSize());

    // The kind byte goes in front only after the plain block has been written, because the state
    // block target expects no such byte.
    block.insert (&lv2EncodedBlockKind, 1, 0);
    lv2File.replaceWithData (block.getData(), block.getSize());
}

// The extra byte copies the string's terminating null, which the UTF-8 byte count leaves out but
// an LV2 string value includes.
void writeLv2StateString (const juce::String& text, const juce::File& file)
{
    juce::MemoryBlock seed (&lv2StateStringKind, 1);
    seed.append (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    file.replaceWithData (seed.getData(), seed.getSize());
}

void writeLv2StateStrings (FuzzRig& rig, const halyard::SlotSettings& other, const juce::File& folder)
{
    juce::MemoryBlock block;
    halyard::writeStateBlock (rig.parameters.copyState(), halyard::makeOtherSlotTree (rig.slotParameters, other, 0), block);
    const auto text = block.toBase64Encoding();
    writeLv2StateString (text, folder.getChildFile ("state-string"));
    // The framework's base64 text starts with the decoded size in decimal and a dot. Keeping the
    // dot and all after it turns "300.abc" into "-1.abc", so only the size is wrong.
    writeLv2StateString ("-1" + text.fromFirstOccurrenceOf (".", true, false), folder.getChildFile ("damaged-size"));
}

// The number is stored as its four bytes in machine order, so a seed is five bytes long: the kind
// byte, then the integer.
void writeLv2Program (int32_t program, const juce::File& file)
{
    juce::MemoryBlock seed (&lv2ProgramKind, 1);
    seed.append (&program, sizeof (program));
    file.replaceWithData (seed.getData(), seed.getSize());
}

void load (FuzzRig& rig, int factoryIndex)
{
    auto state = rig.parameters.state;
    halyard::applyPresetValues (rig.slotParameters, state, halyard::parseFactoryPreset (factoryIndex),
                                halyard::factoryPresets[static_cast<size_t> (factoryIndex)].name, {});
}
} // namespace

int main (int argc, char** argv)
{
    // Three folders plus the program's own name make four arguments.
    if (argc != 4)
    {
        std::cerr << "usage: make_seed_corpus <state block folder> <preset file folder> <LV2 state folder>\n";
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File blocks (argv[1]), presets (argv[2]), lv2States (argv[3]);
    FuzzRig rig;

    // Captured before any preset is loaded, so these are the parameters' default values.
    const auto defaults = halyard::captureSlotSettings (rig.slotParameters, rig.parameters.state);
    writeBlock (rig, defaults, 0, blocks.getChildFile ("fresh"), lv2States.getChildFile ("fresh"));
    writeLv2Program (0, lv2States.getChildFile ("program"));
    writeLv2StateStrings (rig, defaults, lv2States);

    load (rig, 35);
    // A separate copy of preset 35's values, which outlives the next load and becomes the other
    // slot of the "b-active" block.
    const auto dual = halyard::captureSlotSettings (rig.slotParameters, rig.parameters.state);
    load (rig, 22);
    rig.parameters.state.setProperty (halyard::property::mixLock, true, nullptr);
    rig.parameters.state.setProperty (halyard::property::editorWidth, 1300, nullptr);
    writeBlock (rig, dual, 1, blocks.getChildFile ("b-active"), lv2States.getChildFile ("b-active"));

    halyard::writePresetFile (presets.getChildFile ("dark-cathedral.tapreset"), rig.slotParameters);
    juce::MemoryBlock hostPreset;
    // The name is passed separately from the values, so this must run while preset 22 is still
    // loaded for the two to agree.
    halyard::writeHostPresetBlock (halyard::factoryPresets[22].name, rig.slotParameters, hostPreset);
    blocks.getChildFile ("host-preset").replaceWithData (hostPreset.getData(), hostPreset.getSize());
    load (rig, 35);
    halyard::writePresetFile (presets.getChildFile ("echo-into-plate.tapreset"), rig.slotParameters);
    return 0;
}
