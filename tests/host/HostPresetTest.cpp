// The factory presets where hosts look for them: the VST3 preset files the build makes, and the
// presets in the LV2 bundle, each loaded through the framework's hosting.

#include "HostedPlugin.h"

#include "state/FactoryPresets.h"

#include <gtest/gtest.h>

namespace
{
using hosttest::vst3Presets;

// The visitor calls the lambda during getExtensions, so the result is filled in before the return.
// A plug-in that offers no VST3 client leaves the block empty.
juce::MemoryBlock hostPresetFileOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock file;
    hosttest::Vst3ClientAccess access ([&] (const auto& client) { file = client.getPreset(); });
    plugin.getExtensions (access);
    return file;
}

// Stays false both when the plug-in refuses the file and when it offers no VST3 client to ask.
bool loadPresetFile (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& file)
{
    bool loaded = false;
    hosttest::Vst3ClientAccess access ([&] (const auto& client) { loaded = client.setPreset (file); });
    plugin.getExtensions (access);
    return loaded;
}

juce::File presetFileOf (const halyard::FactoryPreset& preset) { return vst3Presets.getChildFile (juce::String (preset.name) + ".vstpreset"); }

// The preset's document inside the file's component state.
std::unique_ptr<juce::XmlElement> presetDocumentOf (const juce::MemoryBlock& file)
{
    // A VST3 preset file opens with a 48-byte header whose last eight bytes, from offset 40, give
    // the position of the chunk list in little-endian order. The component state is taken to fill
    // the space between: a list at 1048 means 1000 bytes of state from byte 48. The file must hold
    // at least the header, as nothing here checks its size.
    const auto listOffset = static_cast<size_t> (juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (file.getData()) + 40));
    return juce::AudioProcessor::getXmlFromBinary (static_cast<const char*> (file.getData()) + 48, static_cast<int> (listOffset - 48));
}

// The host wraps the plug-in's block in its own XML, so that layer and the wrapper's trailer are
// removed before the block is parsed.
std::unique_ptr<juce::XmlElement> pluginStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto block = hosttest::pluginBlockOf (hostState);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}

class Vst3Presets : public testing::Test
{
protected:
    // Each test gets a fresh instance, and a failed load ends the test here, before its body can
    // use a null pointer.
    void SetUp() override
    {
        plugin = hosttest::loadPlugin (format, hosttest::vst3Bundle.getFullPathName());
        ASSERT_NE (plugin, nullptr);
    }

    // Declared before the plug-in, so the format is destroyed after the instance it created.
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_F (Vst3Presets, AreOneFilePerFactoryPresetAllInOneFolder)
{
    // The search is recursive and counts folders too, so a stray file or a subfolder breaks the
    // count, while the loop below finds any preset that is absent.
    EXPECT_EQ (vst3Presets.findChildFiles (juce::File::findFilesAndDirectories, true).size(), static_cast<int> (halyard::factoryPresets.size()));
    for (const auto& preset : halyard::factoryPresets)
        EXPECT_TRUE (presetFileOf (preset).existsAsFile()) << presetFileOf (preset).getFullPathName();
}

TEST_F (Vst3Presets, NameThePlugInsClassAsTheHostDoesInItsOwnPresetFiles)
{
    juce::MemoryBlock ours;
    ASSERT_TRUE (presetFileOf (halyard::factoryPresets[1]).loadFileAsData (ours));
    const auto hosts = hostPresetFileOf (*plugin);
    // Makes sure the host's file has a whole header before 40 bytes are read from it.
    ASSERT_GE (hosts.getSize(), 48u);
    // The first 40 bytes hold the file identifier, the version and the class ID. The list offset
    // that follows is left out because it depends on the length of the state.
    EXPECT_EQ (juce::MemoryBlock (hosts.getData(), 40), juce::MemoryBlock (ours.getData(), 40));
}

TEST_F (Vst3Presets, EachLoadsThroughTheHostWithItsNameAndValues)
{
    hosttest::prepare (*plugin, 48000.0);
    // One instance takes all presets in turn, so each must replace the values that the one before
    // it left.
    for (const auto& preset : halyard::factoryPresets)
    {
        juce::MemoryBlock file;
        ASSERT_TRUE (presetFileOf (preset).loadFileAsData (file)) << preset.name;
        ASSERT_TRUE (loadPresetFile (*plugin, file)) << preset.name;

        const auto state = pluginStateOf (*plugin);
        const auto document = presetDocumentOf (file);
        ASSERT_NE (state, nullptr);
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (state->getStringAttribute ("preset"), preset.name);
        // The fixed count keeps the loop below from passing on an empty or shortened document.
        EXPECT_EQ (document->getNumChildElements(), 33) << preset.name;
        for (const auto* element : document->getChildIterator())
        {
            const auto id = element->getStringAttribute ("id");
            // Looked up by id, so the two documents may list their parameters in different orders.
            const auto* stored = state->getChildByAttribute ("id", id);
            ASSERT_NE (stored, nullptr) << id;
            // Compared as floats with a tolerance of a few units in the last place, so small
            // differences from the trip through text do not count.
            EXPECT_FLOAT_EQ (static_cast<float> (stored->getDoubleAttribute ("value")), static_cast<float> (element->getDoubleAttribute ("value")))
                << preset.name << ": " << id;
        }
    }
    EXPECT_TRUE (hosttest::processesAFiniteBlock (*plugin));
}

#if JUCE_PLUGINHOST_LV2
TEST (Lv2Presets, AreTheBundlesProgramsAndLoadWithTheirNameAndValues)
{
    juce::LV2PluginFormat format;
    // The search path is the folder that contains the bundle, not the bundle itself; afterwards
    // the plug-in is found by its URI instead of a file name.
    format.searchPathsForPlugins (juce::FileSearchPath (hosttest::lv2Bundle.getParentDirectory().getFullPathName()), true, false);
    auto plugin = hosttest::loadPlugin (format, VELMORA_LV2_URI);
    ASSERT_NE (plugin, nullptr);

    juce::StringArray programs, factoryNames;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        programs.add (plugin->getProgramName (i));
    for (const auto& preset : halyard::factoryPresets)
        factoryNames.add (preset.name);
    // Sorting both lists drops the program order from the comparison, but a missing, extra or
    // repeated name still makes them differ.
    programs.sort (false);
    factoryNames.sort (false);
    EXPECT_EQ (programs, factoryNames);

    hosttest::prepare (*plugin, 48000.0);
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
    {
        // The program's index is not assumed, so the preset is found by its name.
        if (plugin->getProgramName (i) != "Vocal Classic")
            continue;
        plugin->setCurrentProgram (i);
        ASSERT_TRUE (hosttest::processesAFiniteBlock (*plugin));
        const auto state = hosttest::lv2PluginState (*plugin);
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getStringAttribute ("preset"), "Vocal Classic");
        EXPECT_EQ (state->getChildByAttribute ("id", "time")->getDoubleAttribute ("value"), 8.0);
        EXPECT_FLOAT_EQ (static_cast<float> (state->getChildByAttribute ("id", "lowcut")->getDoubleAttribute ("value")), 150.0f);
    }
}
#endif
} // namespace
