#pragma once

#include <juce_core/juce_core.h>

namespace render
{
// Up to three candidates closest to what was typed (letter case ignored), best first.
juce::StringArray closestNames (const juce::String& typed, const juce::StringArray& candidates);

// " (did you mean "a", "b"?)" or nothing.
juce::String didYouMean (const juce::String& typed, const juce::StringArray& candidates);
} // namespace render
