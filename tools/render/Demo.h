#pragma once

#include <juce_core/juce_core.h>

namespace render
{
// Renders a dry source made in code through a few factory presets into the folder, with a report
// picture of each render and of each preset's impulse response, and prints a table.
void runDemo (const juce::File& folder, const juce::File& pluginBundle, bool quiet);
} // namespace render
