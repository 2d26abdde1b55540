#pragma once

#include "render/Options.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace render
{
// Loads --state, then --preset, --preset-file and every --set, in that order, into the plug-in.
void applySettings (juce::AudioPluginInstance& plugin, const Options& options);

// Identifier, host name, range, default and current text of every parameter.
void listParameters (juce::AudioPluginInstance& plugin, std::ostream& out);

// Factory presets by category.
void listPresets (std::ostream& out);

// The factory preset's row; throws RenderError (usage) with the closest names.
int findPresetOrFail (const juce::String& name);
} // namespace render
