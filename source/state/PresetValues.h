#pragma once

#include "state/SlotSettings.h"

#include <map>

namespace halyard
{
// Parameter identifier (case-sensitive) to real value, as a preset names them.
using PresetValueMap = std::map<juce::String, float>;

// Sets every slot parameter to the preset's value, or to its default when the preset leaves it
// out, each inside its own gesture; "wetonly" stays, and "mix" too while the mix is locked.
// Records the preset's name and file in the tree.
void applyPresetValues (const SlotParameters& parameters,
                        juce::ValueTree& state,
                        const PresetValueMap& values,
                        const juce::String& name,
                        const juce::String& file);

// Whether any slot parameter (but "wetonly", and "mix" while locked) is more than 1e-4 away from
// what the reference values would set it to.
bool differsFromPreset (const SlotParameters& parameters, const PresetValueMap& reference, bool mixLocked);
} // namespace halyard
