#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset menu and the order the preset box's arrows step in: the 43 factory presets,
// then the user's preset files.
namespace hyui::presetmenu
{
constexpr int firstUserItem = 1000;
constexpr int savePresetItem = 9001;
constexpr int loadPresetItem = 9002;
constexpr int showFolderItem = 9003;
constexpr int noUserPresetsItem = -1;

// What is current: a factory row (0 = "Default"), or -1 with the file the settings came from.
struct Current
{
    int factoryIndex = 0;
    juce::String presetFile;
};

// "Default", one sub-menu per factory category, "User" with the files, then the commands;
// the current preset and its sub-menu are ticked.
juce::PopupMenu build (const Current& current, const juce::Array<juce::File>& userFiles);

// The position in the combined list (factory rows, then user files) that a step leads to,
// wrapping round at both ends.
int stepTarget (const Current& current, const juce::Array<juce::File>& userFiles, int step);

// The name the save dialog proposes.
juce::String proposedName (int factoryIndex, const juce::String& presetName);
} // namespace hyui::presetmenu
