#pragma once

#include "state/StateBlock.h"

#include <memory>

namespace render
{
// Velmora's parameters built from the plug-in's own layout: their ranges, defaults and texts,
// and the preset code that acts on them, before the values go to the hosted plug-in.
class ParameterModel
{
public:
    ParameterModel();
    ~ParameterModel();

    // In host order.
    const juce::Array<juce::AudioProcessorParameter*>& all() const;
    juce::RangedAudioParameter* find (const juce::String& id) const;
    const halyard::SlotParameters& slotParameters() const { return slots; }
    juce::ValueTree& tree();

    // Takes the hosted plug-in's saved state and hands the settings back as one, the way a DAW
    // restores a project, so the other slot, MIX LOCK and the preset's name travel with them.
    void readFrom (juce::AudioPluginInstance& plugin);
    void writeTo (juce::AudioPluginInstance& plugin) const;

private:
    struct Holder;
    std::unique_ptr<Holder> holder;
    halyard::SlotParameters slots;
    halyard::RestoredSlots savedSlots;
};
} // namespace render
