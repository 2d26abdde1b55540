/*
 * Wraps the document that user preset files use in a host's state block, adding the preset's name
 * as a root attribute, and unwraps it again through the same parser. A block without that
 * attribute is refused.
 */
#include "state/HostPresets.h"

#include "state/PresetFiles.h"
#include "state/XmlInput.h"

namespace halyard
{
namespace
{
    const juce::String nameAttribute { "name" };
}

void writeHostPresetBlock (const juce::String& name, const SlotParameters& parameters, juce::MemoryBlock& destination)
{
    // makePresetDocument fills this map, but nothing here uses it.
    PresetValueMap written;
    auto document = makePresetDocument (parameters, written);
    document->setAttribute (nameAttribute, name);
    juce::AudioProcessor::copyXmlToBinary (*document, destination);
}

std::optional<HostPreset> readHostPresetBlock (const void* data, int sizeInBytes)
{
    const auto document = xmlFromBinary (data, sizeInBytes);
    if (document == nullptr || ! document->hasAttribute (nameAttribute))
        return std::nullopt;

    auto values = presetValuesOf (*document);
    if (! values)
        return std::nullopt;
    return HostPreset { document->getStringAttribute (nameAttribute), std::move (*values) };
}
} // namespace halyard
