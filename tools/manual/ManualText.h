#pragma once

#include "Measurements.h"

namespace manual
{
// "2.08 s", or "–" where the decay never fell 35 dB.
juce::String secondsText (const std::optional<double>& seconds);

// step,label,t30_500hz_s: one line per DECAY step, the T30 empty where it was not measured.
juce::String decayCsv (const std::vector<DecayStep>& steps);

// Markdown tables for the manual.
juce::String presetTable (const std::vector<PresetRow>& rows);
juce::String latencyTable (const std::vector<Latency>& latencies);

// The manual's generated parts lie between "<!-- generated: NAME -->" and
// "<!-- end of generated: NAME -->", each on a line of its own.
std::optional<juce::String> generatedPart (const juce::String& document, const juce::String& name);

// The document with that part replaced; nothing when the document has no such part.
std::optional<juce::String> withGeneratedPart (const juce::String& document, const juce::String& name, const juce::String& content);
} // namespace manual
