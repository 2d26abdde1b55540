#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace halyard
{
// The parameters that settings slots, presets and undo act on: every automatable ranged
// parameter except "bypass", in host order.
using SlotParameters = std::vector<juce::RangedAudioParameter*>;

// One settings slot: a normalised value per slot parameter, and the preset the values came from.
struct SlotSettings
{
    std::vector<float> values;
    juce::String preset;
    juce::String presetFile;
};

// Equal preset names and files, and every value within 1e-5.
bool operator== (const SlotSettings& a, const SlotSettings& b);

SlotParameters findSlotParameters (const juce::AudioProcessor& processor);

// The slot parameters' current values with the tree's "preset" and "presetFile" (empty when absent).
SlotSettings captureSlotSettings (const SlotParameters& parameters, const juce::ValueTree& state);

// Moves the parameter to the normalised value inside a change gesture, so the host records it;
// does nothing when it is there already (within 1e-6).
void setWithGesture (juce::RangedAudioParameter& parameter, float normalised);
} // namespace halyard
