#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace render
{
// The real value of "--set NAME=VALUE" for a parameter: a number in the parameter's own unit (a
// choice's index, a whole number, 0 or 1 for a switch), or a text as the plug-in shows it
// ("2.8 s", "35 %", "12 kHz", "Off", "Echo", "on"). Throws RenderError (usage) naming the range.
float parseParameterValue (const juce::RangedAudioParameter& parameter, const juce::String& text);

// The range in the parameter's own unit and as shown: "0 to 63 (shown 0 ms to 315 ms)",
// "0 to 5 (Reverb, Delay, ...)", "0 or 1 (off or on)".
juce::String rangeText (const juce::RangedAudioParameter& parameter);

// What "--set" takes for the parameter: "0 to 1, or 0 % to 100 %", "0 to 15, or 0.4 s, 0.6 s ... 4.5 s".
juce::String acceptedText (const juce::RangedAudioParameter& parameter);
} // namespace render
