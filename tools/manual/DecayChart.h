#pragma once

#include "Measurements.h"

#include <juce_graphics/juce_graphics.h>

namespace manual
{
// The measured T30 at 500 Hz of each DECAY step beside the time its label names.
juce::Image paintDecayChart (const std::vector<DecayStep>& steps);
} // namespace manual
