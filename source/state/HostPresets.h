#pragma once

#include "state/PresetValues.h"

#include <optional>

namespace halyard
{
// A preset as a host keeps it in its own preset list (a VST3 preset file, an LV2 preset): the
// block that the host hands to the plug-in's state call. It holds the document of a user preset
// file with the preset's name, so that loading it acts as choosing the preset in the plug-in.
struct HostPreset
{
    juce::String name;
    PresetValueMap values;
};

// The slot parameters' current values (but "wetonly") under the name.
void writeHostPresetBlock (const juce::String& name, const SlotParameters& parameters, juce::MemoryBlock& destination);

// The preset of such a block, or nothing when the block is not one.
std::optional<HostPreset> readHostPresetBlock (const void* data, int sizeInBytes);
} // namespace halyard
