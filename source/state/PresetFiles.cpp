/*
 * Converts between slot parameters, XML preset documents and files in the user's presets folder.
 * Writing builds the document in real units and hands back the same numbers as a map; reading
 * checks the root tag, then the product, and returns such a map for the caller to apply or
 * compare. Both directions leave out bypass and wetonly, except the reference read, which takes
 * param elements as they stand. Folder paths start from one override that the whole process
 * shares.
 */
#include "state/PresetFiles.h"

#include "processor/ParameterIds.h"
#include "state/XmlInput.h"

#include <cmath>

namespace halyard
{
namespace
{
    const juce::String rootTag { "TarnePreset" };
    const juce::String parameterTag { "param" };
    const juce::String productName { "Velmora" };

    // The function-local static is created on first use, so no other static object can meet it
    // unconstructed.
    juce::File& documentsFolderOverride()
    {
        static juce::File folder;
        return folder;
    }

    juce::File documentsFolder()
    {
        if (documentsFolderOverride() != juce::File())
            return documentsFolderOverride();
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    }

    std::unique_ptr<juce::XmlElement> parsePresetDocument (const juce::File& file)
    {
        auto xml = xmlFromFile (file);
        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (rootTag))
            return nullptr;
        return xml;
    }

    bool isParameterElement (const juce::XmlElement& element) { return element.getTagName().equalsIgnoreCase (parameterTag); }

    bool isSavedInPresets (const juce::String& id) { return id != param::bypass && id != param::wetonly; }
} // namespace

juce::File getPresetsFolder()
{
    const auto documents = documentsFolder();
    if (documents == juce::File())
        return {};
    return documents.getChildFile ("TARNE AUDIO").getChildFile (productName + " Presets");
}

void setDocumentsFolderOverride (const juce::File& folder) { documentsFolderOverride() = folder; }

juce::Array<juce::File> findUserPresets()
{
    const auto folder = getPresetsFolder();
    if (! folder.isDirectory())
        return {};

    auto files = folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetFileExtension);
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
    });
    return files;
}

juce::String presetNameOf (const juce::File& file) { return file.getFileNameWithoutExtension(); }

juce::File presetFileNamed (const juce::String& name)
{
    // Dropping the slashes alone would leave leading dots, so these go too: "../Lead" becomes
    // "..Lead" and then "Lead". A name of only dots and spaces ends up empty and becomes "Preset".
    const auto legal = juce::File::createLegalFileName (name).trimCharactersAtStart (". ");
    return getPresetsFolder().getChildFile ((legal.isEmpty() ? juce::String ("Preset") : legal) + presetFileExtension);
}

std::optional<PresetValueMap> presetValuesOf (const juce::XmlElement& document)
{
    // The tag may differ in letter case, but the product must match exactly.
    if (! document.getTagName().equalsIgnoreCase (rootTag) || document.getStringAttribute ("product") != productName)
        return std::nullopt;

    PresetValueMap values;
    for (const auto* element : document.getChildIterator())
    {
        if (! isParameterElement (*element))
            continue;

        const auto value = element->getDoubleAttribute ("value");
        const auto id = element->getStringAttribute ("id");
        // A skipped entry stays out of the map, so applying the preset gives that parameter its
        // default, or leaves it alone if it is bypass or wetonly. With repeated ids the last
        // usable one wins.
        if (std::isfinite (value) && isSavedInPresets (id))
            values[id] = static_cast<float> (value);
    }
    return values;
}

std::optional<PresetValueMap> readPresetFile (const juce::File& file)
{
    const auto xml = parsePresetDocument (file);
    return xml == nullptr ? std::nullopt : presetValuesOf (*xml);
}

PresetValueMap readPresetReference (const juce::File& file)
{
    // An unreadable file gives an empty map. Nothing is filtered, because differsFromPreset passes
    // over bypass and wetonly itself and takes the default for a value that is not finite.
    PresetValueMap values;
    if (const auto xml = parsePresetDocument (file))
        for (const auto* element : xml->getChildIterator())
            if (isParameterElement (*element))
                values[element->getStringAttribute ("id")] = static_cast<float> (element->getDoubleAttribute ("value"));
    return values;
}

std::unique_ptr<juce::XmlElement> makePresetDocument (const SlotParameters& parameters, PresetValueMap& written)
{
    auto document = std::make_unique<juce::XmlElement> (rootTag);
    document->setAttribute ("product", productName);
    document->setAttribute ("version", 1);

    for (const auto* parameter : parameters)
    {
        if (! isSavedInPresets (parameter->paramID))
            continue;

        const auto value = parameter->convertFrom0to1 (parameter->getValue());
        auto* element = document->createNewChildElement (parameterTag);
        element->setAttribute ("id", parameter->paramID);
        element->setAttribute ("value", static_cast<double> (value));
        // Records the same float that goes into the document; entries already in the map under
        // other ids stay.
        written[parameter->paramID] = value;
    }
    return document;
}

std::optional<PresetValueMap> writePresetFile (const juce::File& file, const SlotParameters& parameters)
{
    // A failed write returns nothing, so a caller cannot take these values for saved ones.
    PresetValueMap written;
    const auto document = makePresetDocument (parameters, written);

    // Writing over a folder would replace it when it is empty.
    if (file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory() || ! document->writeTo (file))
        return std::nullopt;
    return written;
}
} // namespace halyard
