// Loads the built Velmora.lv2 bundle through the framework's LV2 hosting.

#include "HostedPlugin.h"
#include "Lv2Instance.h"

#include "state/FactoryPresets.h"

#include <gtest/gtest.h>

namespace
{
class Lv2Host : public testing::Test
{
protected:
    void SetUp() override
    {
        // Look only at the bundle just built, not at what the machine has installed.
        format = std::make_unique<juce::LV2PluginFormat>();
        const auto found = format->searchPathsForPlugins (juce::FileSearchPath (hosttest::lv2Bundle.getParentDirectory().getFullPathName()), true, false);
        ASSERT_TRUE (found.contains (VELMORA_LV2_URI)) << found.joinIntoString (", ");
        plugin = hosttest::loadPlugin (*format, VELMORA_LV2_URI);
        ASSERT_NE (plugin, nullptr) << "cannot load the LV2 bundle at " << hosttest::lv2Bundle.getFullPathName();
    }

    juce::AudioProcessorParameter* parameterNamed (const juce::String& name)
    {
        for (auto* p : plugin->getParameters())
            if (p->getName (100) == name)
                return p;
        return nullptr;
    }

    std::unique_ptr<juce::LV2PluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_F (Lv2Host, LoadsUnderItsOwnUriAndProcesses)
{
    EXPECT_EQ (plugin->getName(), "Velmora");
    hosttest::prepare (*plugin, 48000.0);
    EXPECT_TRUE (hosttest::processesAFiniteBlock (*plugin));
    plugin->releaseResources();
}

TEST_F (Lv2Host, ChoosingAProgramByItsScalePointReachesThePlugin)
{
    auto* program = parameterNamed ("Program");
    ASSERT_NE (program, nullptr);
    EXPECT_EQ (program->getAllValueStrings(), juce::StringArray ({ "Reverb", "Delay", "Phase", "Chorus", "Echo", "Space" }));

    hosttest::prepare (*plugin, 48000.0);
    program->setValueNotifyingHost (program->getValueForText ("Echo"));
    EXPECT_EQ (program->getCurrentValueAsText(), "Echo");
    ASSERT_TRUE (hosttest::processesAFiniteBlock (*plugin));

    auto state = hosttest::lv2PluginState (*plugin);
    ASSERT_NE (state, nullptr);
    auto* stored = state->getChildByAttribute ("id", "program");
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getDoubleAttribute ("value"), 4.0);
    plugin->releaseResources();
}
// A session damaged on disk can hand the plug-in a state string whose stated size is not one its
// text could carry. Restoring it must neither bring the host down nor change a setting.
TEST (Lv2State, AStateStringWithADamagedSizeChangesNothing)
{
    rthost::Lv2Instance plugin (VELMORA_LV2_URI, hosttest::lv2Bundle, 48000.0, 512);
    ASSERT_TRUE (plugin.isValid());
    const auto stateKey = plugin.map (VELMORA_LV2_URI ":StateString");
    const auto programKey = plugin.map (VELMORA_LV2_URI ":Program");
    const int32_t sixthPreset = 5;
    ASSERT_EQ (plugin.restore ({ { programKey, { std::string (reinterpret_cast<const char*> (&sixthPreset), sizeof sixthPreset), plugin.map (LV2_ATOM__Int) } } }), LV2_STATE_SUCCESS);
    const auto chosen = plugin.save();
    ASSERT_EQ (chosen.count (stateKey), 1u);

    for (const std::string size : { "-1", "-2147483648", "2000000000", "4294967296", "99999999999999999999", "12", " 3", "+3", "" })
    {
        auto damaged = chosen;
        damaged[stateKey].first = size + ".AAAA" + '\0';
        EXPECT_NE (plugin.restore (damaged), LV2_STATE_SUCCESS) << size;
        EXPECT_EQ (plugin.save(), chosen) << size;
    }
    EXPECT_EQ (plugin.restore (chosen), LV2_STATE_SUCCESS);
    EXPECT_EQ (plugin.save(), chosen);
}

// What lilv, the library LV2 hosts read plug-in descriptions with, tells of the bundle.
TEST (Lv2Description, ShowsAReverbReleaseWithTheMakersSiteAndThePresets)
{
    juce::ChildProcess lv2info;
    const auto searchPath = hosttest::lv2Bundle.getParentDirectory().getFullPathName() + ":/usr/lib/lv2";
    ASSERT_TRUE (lv2info.start (juce::StringArray { "env", "LV2_PATH=" + searchPath, "lv2info", VELMORA_LV2_URI }));
    const auto shown = lv2info.readAllProcessOutput();

    EXPECT_TRUE (shown.contains ("Class:             Reverb Plugin")) << shown;
    EXPECT_TRUE (shown.contains ("Author Homepage:   https://tarne.audio\n")) << shown;
    const auto presets = shown.fromFirstOccurrenceOf ("Presets:", false, false);
    for (const auto& preset : halyard::factoryPresets)
        EXPECT_TRUE (presets.contains ("\t         " + juce::String (preset.name) + "\n")) << preset.name;

    // A release version, in the manifest where hosts choose between installed copies.
    const auto manifest = hosttest::lv2Bundle.getChildFile ("manifest.ttl").loadFileAsString();
    EXPECT_TRUE (manifest.contains ("\ta lv2:Plugin ;\n\tlv2:minorVersion 2 ;\n\tlv2:microVersion 0 ;\n")) << manifest;
}
} // namespace
