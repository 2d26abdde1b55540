#pragma once

#include "state/PresetValues.h"

#include <array>

namespace halyard
{
struct FactoryPreset
{
    const char* category; // empty for "Default"
    const char* name;
    const char* values; // key=value pairs in the parameters' own units, separated by spaces
};

// Menu and stepping order.
extern const std::array<FactoryPreset, 43> factoryPresets;

// Key=value pairs separated by spaces; a token without a key is skipped, a value that is not a
// number reads as 0, and a later key wins.
PresetValueMap parsePresetText (const juce::String& text);

// The values of a row; an index outside the table gives an empty map.
PresetValueMap parseFactoryPreset (int index);

// The row whose name matches exactly, or -1.
int findFactoryPreset (const juce::String& name);
} // namespace halyard
