// Writes the factory presets where hosts look for them, each made by the plug-in's own preset code
// on a fresh processor:
//   make_host_presets vst3 FOLDER      one .vstpreset file per preset, all in the folder: hosts
//                                      such as Ardour 7 read no folders inside it
//   make_host_presets lv2 BUNDLE       presets.ttl in the LV2 bundle, and an entry per preset in
//                                      its manifest.ttl
// Every file is written whole under a temporary name and then renamed.

#include "processor/HalyardProcessor.h"
#include "state/FactoryPresets.h"
#include "state/HostPresets.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <set>

namespace
{
struct Failure
{
    juce::String message;
};

struct MadePreset
{
    juce::String name;
    juce::MemoryBlock block;
};

std::vector<MadePreset> makeFactoryPresets()
{
    std::vector<MadePreset> made;
    for (size_t index = 0; index < halyard::factoryPresets.size(); ++index)
    {
        HalyardProcessor processor;
        processor.loadFactoryPreset (static_cast<int> (index));
        const auto& preset = halyard::factoryPresets[index];
        MadePreset result { preset.name, {} };
        halyard::writeHostPresetBlock (preset.name, halyard::findSlotParameters (processor), result.block);
        made.push_back (std::move (result));
    }
    return made;
}

void replaceWith (const juce::File& target, const juce::String& text)
{
    juce::TemporaryFile temporary (target);
    if (! temporary.getFile().replaceWithText (text, false, false, "\n") || ! temporary.overwriteTargetFileWithTemporary())
        throw Failure { "cannot write " + target.getFullPathName() };
}

// VST3 preset file: "VST3", format version 1, the component's class identifier in 32 hexadecimal
// digits and the offset of the chunk list; then the component state; then the list of chunks.
juce::String componentClassId()
{
    return (juce::String ("ABCDEF019182FAEB") + juce::String::toHexString ((int) JucePlugin_ManufacturerCode).paddedLeft ('0', 8)
            + juce::String::toHexString ((int) JucePlugin_PluginCode).paddedLeft ('0', 8))
        .toUpperCase();
}

juce::MemoryBlock vst3PresetFile (const juce::MemoryBlock& componentState)
{
    constexpr juce::int64 headerSize = 4 + 4 + 32 + 8;
    const auto stateSize = static_cast<juce::int64> (componentState.getSize());

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.write (componentClassId().toRawUTF8(), 32);
    out.writeInt64 (headerSize + stateSize);
    out.write (componentState.getData(), componentState.getSize());
    out.write ("List", 4);
    out.writeInt (1);
    out.write ("Comp", 4);
    out.writeInt64 (headerSize);
    out.writeInt64 (stateSize);
    return out.getMemoryBlock();
}

juce::File vst3PresetFileIn (const juce::File& folder, const MadePreset& preset)
{
    return folder.getChildFile (juce::File::createLegalFileName (preset.name) + ".vstpreset");
}

// The folder is made beside the target and takes its place when complete.
void writeVst3Presets (const juce::File& folder, const std::vector<MadePreset>& presets)
{
    const auto staging = folder.getSiblingFile (folder.getFileName() + ".new");
    staging.deleteRecursively();
    for (const auto& preset : presets)
    {
        const auto file = vst3PresetFileIn (staging, preset);
        const auto data = vst3PresetFile (preset.block);
        if (! staging.createDirectory() || ! file.replaceWithData (data.getData(), data.getSize()))
            throw Failure { "cannot write " + file.getFullPathName() };
    }

    if (! folder.deleteRecursively() || ! staging.moveFileTo (folder))
        throw Failure { "cannot replace " + folder.getFullPathName() };
}

juce::String turtleString (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

// "Big Hall 4.5" -> "big-hall-4-5".
juce::String uriSlug (const juce::String& name)
{
    juce::String slug;
    for (auto character : name.toLowerCase())
    {
        if (juce::CharacterFunctions::isLetterOrDigit (character) && character < 128)
            slug += juce::String::charToString (character);
        else if (slug.isNotEmpty() && ! slug.endsWithChar ('-'))
            slug += "-";
    }
    return slug.trimCharactersAtEnd ("-");
}

std::vector<juce::String> lv2PresetUris (const std::vector<MadePreset>& presets)
{
    std::vector<juce::String> uris;
    std::set<juce::String> seen;
    for (const auto& preset : presets)
    {
        const auto uri = juce::String (JucePlugin_LV2URI) + "/presets/" + uriSlug (preset.name);
        if (! seen.insert (uri).second)
            throw Failure { "two presets make the same LV2 address " + uri };
        uris.push_back (uri);
    }
    return uris;
}

const juce::String prefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                              "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                              "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";

juce::String presetDescription (const juce::String& uri, const MadePreset& preset)
{
    return "<" + uri + ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" JucePlugin_LV2URI "> ;\n\trdfs:label " + turtleString (preset.name) + " ;\n";
}

// The wrapper hands the plug-in the string it finds under this key as a base64 state block.
juce::String presetsTurtle (const std::vector<MadePreset>& presets, const std::vector<juce::String>& uris)
{
    auto text = prefixes + "\n";
    for (size_t i = 0; i < presets.size(); ++i)
        text << presetDescription (uris[i], presets[i]) << "\tstate:state [\n\t\t<" JucePlugin_LV2URI ":StateString> "
             << turtleString (presets[i].block.toBase64Encoding()) << "\n\t] .\n\n";
    return text;
}

const juce::String manifestMarker = "# Factory presets\n";

// The framework writes the manifest anew at each build; entries from an earlier run are replaced.
juce::String manifestWithPresets (const juce::String& manifest, const std::vector<MadePreset>& presets, const std::vector<juce::String>& uris)
{
    auto text = manifest.contains (manifestMarker) ? manifest.upToFirstOccurrenceOf (manifestMarker, false, false) : manifest;
    if (! text.contains ("@prefix pset:"))
        throw Failure { "the manifest does not declare the presets prefix" };

    text = text.trimEnd() + "\n\n" + manifestMarker;
    for (size_t i = 0; i < presets.size(); ++i)
        text << presetDescription (uris[i], presets[i]) << "\trdfs:seeAlso <presets.ttl> .\n\n";
    return text;
}

void writeLv2Presets (const juce::File& bundle, const std::vector<MadePreset>& presets)
{
    const auto manifest = bundle.getChildFile ("manifest.ttl");
    if (! manifest.existsAsFile())
        throw Failure { "no LV2 manifest at " + manifest.getFullPathName() };

    const auto uris = lv2PresetUris (presets);
    replaceWith (bundle.getChildFile ("presets.ttl"), presetsTurtle (presets, uris));
    replaceWith (manifest, manifestWithPresets (manifest.loadFileAsString(), presets, uris));
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::StringArray arguments (argv + 1, argc - 1);
    if (arguments.size() != 2 || (arguments[0] != "vst3" && arguments[0] != "lv2"))
    {
        std::cerr << "usage: make_host_presets vst3 FOLDER | lv2 BUNDLE\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[1]);
    try
    {
        const auto presets = makeFactoryPresets();
        if (arguments[0] == "vst3")
            writeVst3Presets (target, presets);
        else
            writeLv2Presets (target, presets);
    }
    catch (const Failure& failure)
    {
        std::cerr << "make_host_presets: " << failure.message << "\n";
        return 1;
    }
    return 0;
}
