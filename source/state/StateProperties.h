#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace halyard::property
{
// Properties of the parameter tree besides the parameters; saved with the project.
inline const juce::Identifier preset { "preset" };
inline const juce::Identifier presetFile { "presetFile" };
inline const juce::Identifier mixLock { "mixlock" };
inline const juce::Identifier editorWidth { "uiw" };
} // namespace halyard::property
