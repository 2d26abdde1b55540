#pragma once

#include "state/SlotSettings.h"

#include <optional>

namespace halyard
{
// The block hosts keep in their projects: the framework's XML-in-binary wrapper around the
// parameter tree, whose last child "ABOTHER" holds the slot that is not active.

// The "ABOTHER" element: which slot is active, and the other slot's preset and real values.
juce::ValueTree makeOtherSlotTree (const SlotParameters& parameters, const SlotSettings& other, int activeSlot);

// The tree (a copy of the parameter state) with otherSlotTree as its last child, wrapped.
void writeStateBlock (juce::ValueTree state, const juce::ValueTree& otherSlotTree, juce::MemoryBlock& destination);

struct RestoredSlots
{
    SlotSettings otherSlot;
    int activeSlot = 0;
};

// Restores the parameter tree from a block and returns the slots it names; a block that
// cannot be used changes nothing and gives nothing.
std::optional<RestoredSlots> restoreStateBlock (const void* data,
                                                int sizeInBytes,
                                                juce::AudioProcessorValueTreeState& tree,
                                                const SlotParameters& parameters);
} // namespace halyard
