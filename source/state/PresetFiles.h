#pragma once

#include "state/PresetValues.h"

#include <optional>

namespace halyard
{
inline constexpr const char* presetFileExtension = ".tapreset";

// Documents / "TARNE AUDIO" / "Velmora Presets"; not created here. Without a documents folder
// there is no presets folder (an empty File).
juce::File getPresetsFolder();

// Tests point the documents folder elsewhere; an empty File restores the user's own.
void setDocumentsFolderOverride (const juce::File& folder);

// The ".tapreset" files of the presets folder, sorted by full path ignoring letter case.
juce::Array<juce::File> findUserPresets();

// The file name up to its last dot, unless that dot starts the name.
juce::String presetNameOf (const juce::File& file);

// A file in the presets folder for a typed name: characters that could leave the folder or
// that file systems refuse are dropped.
juce::File presetFileNamed (const juce::String& name);

// The values of a preset document of this product, or nothing when the document is not one.
std::optional<PresetValueMap> presetValuesOf (const juce::XmlElement& document);

// The values of a preset file of this product, or nothing when the file is not one.
std::optional<PresetValueMap> readPresetFile (const juce::File& file);

// Every "param" of a preset file, unchecked: what an undo step compares the settings against.
PresetValueMap readPresetReference (const juce::File& file);

// The document of a preset file: the slot parameters' values (but "wetonly"), also handed back in
// written.
std::unique_ptr<juce::XmlElement> makePresetDocument (const SlotParameters& parameters, PresetValueMap& written);

// Writes the slot parameters' values (but "wetonly") through a temporary file and returns what
// was written, or nothing when the file could not be written.
std::optional<PresetValueMap> writePresetFile (const juce::File& file, const SlotParameters& parameters);
} // namespace halyard
