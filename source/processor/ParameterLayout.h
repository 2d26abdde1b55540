#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace halyard
{
// Logarithmic mapping between start and end, as the cut frequencies use it.
juce::NormalisableRange<float> frequencyRange (float start, float end);

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace halyard
