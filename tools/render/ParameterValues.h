#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace render
{
// The real value of "--set ID=VALUE" for a parameter: a number in the parameter's own unit
// (a choice's index, a whole number, 0 or 1 for a switch) or a choice's or switch's word.
// Throws RenderError (usage) naming the parameter's range.
float parseParameterValue (const juce::RangedAudioParameter& parameter, const juce::String& text);

// "0 to 63", "20 to 2000", "0 or 1", "0 to 5 (Reverb, Delay, ...)".
juce::String rangeText (const juce::RangedAudioParameter& parameter);
} // namespace render
