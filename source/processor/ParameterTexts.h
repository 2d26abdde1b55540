#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>
#include <string_view>

namespace halyard
{
juce::String delayStepText (int step);
juce::String phaseText (int step);
juce::String mixText (float mix);
juce::String percentText (float value);
juce::String balanceText (float balance);
juce::String preTimeText (float milliseconds);
juce::String frequencyText (float hertz);
juce::String lowCutText (float hertz);
juce::String highCutText (float hertz);

// Reads a text as the extras show it ("35 %", "12 kHz", "Off", "40 ms", "30 : 70") back into the
// parameter's own unit. Nothing when the text is not in a form that parameter shows. A value past
// the ends of the range is not clamped, so that a caller can refuse it.
std::optional<float> extraValueFromText (std::string_view parameterId, const juce::String& text);

// The step whose text (a choice's label, or a stepped lever's text) the typed text is. Case and
// spaces do not count and numbers are compared by value, so "x0.50" is "x 0.5" and "2.8s" is "2.8 s".
std::optional<int> stepFromText (int stepCount, const std::function<juce::String (int)>& textOfStep, const juce::String& typed);

// The value, in the parameter's own unit, that the parameter shows as the typed text: a
// switch's on/off word, a choice's label or a stepped lever's text, or an extra's text as
// above. Nothing when the parameter never shows that text. Hosts keep the framework's own
// reading of typed text; this is for the tools.
std::optional<float> valueFromShownText (const juce::RangedAudioParameter& parameter, const juce::String& typed);
} // namespace halyard
