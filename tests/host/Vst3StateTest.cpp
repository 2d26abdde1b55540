// Projects saved and reopened through the built Velmora.vst3, with the host's own state calls.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
// Takes the state a host would store, lifts the plug-in's own block out of it, edits or cuts that
// block, wraps it again and restores it into an instance. What the instance then shows and saves
// is compared with what went in. Parameters are compared as texts after a reopening and as raw
// values where nothing may have moved, and the saved blocks byte for byte.
class Vst3State : public testing::Test
{
protected:
    // A fatal assertion cannot be used in a function that returns a value, so callers check for
    // null themselves before going on.
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        auto plugin = hosttest::loadPlugin (format, hosttest::vst3Bundle.getFullPathName());
        EXPECT_NE (plugin, nullptr);
        return plugin;
    }

    static juce::MemoryBlock hostStateOf (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    static void restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
    {
        plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        // Runs the message loop for 20 ms so that work posted to the message thread during the
        // restore can finish before anything is read back.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    static std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> values;
        for (auto* p : plugin.getParameters())
            values.push_back (p->getValue());
        return values;
    }

    // What the host shows: the plug-in's own steps, whatever raw value the host last sent.
    static juce::StringArray textsOf (juce::AudioPluginInstance& plugin)
    {
        juce::StringArray texts;
        for (auto* p : plugin.getParameters())
            texts.add (p->getCurrentValueAsText());
        return texts;
    }

    // Gives null when the block does not hold readable XML, so callers test the result before
    // using it.
    static std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
    {
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    }

    juce::VST3PluginFormat format;
};
} // namespace

TEST_F (Vst3State, ProjectReopensWithEverySettingBothSlotsAndAUserPreset)
{
    const auto saving = load();
    ASSERT_NE (saving, nullptr);
    const auto& parameters = saving->getParameters();
    // Even indices get 0.75 and odd ones 0.25, so a value restored to its neighbour's place can
    // show up.
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost (i % 2 == 0 ? 0.75f : 0.25f);

    const auto hostState = hostStateOf (*saving);
    const auto block = hosttest::pluginBlockOf (hostState);
    auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);
    ASSERT_TRUE (xml->hasTagName ("Halyard"));
    // The other slot is expected as the last child, and the tag check guards the edits made to it
    // below.
    auto* other = xml->getChildElement (xml->getNumChildElements() - 1);
    ASSERT_TRUE (other->hasTagName ("ABOTHER"));

    // As the editor leaves it: B active, a user preset in use, MIX LOCK on, a wider window.
    xml->setAttribute ("preset", "Take 3");
    xml->setAttribute ("presetFile", "/home/someone/Documents/TARNE AUDIO/Velmora Presets/Take 3.tapreset");
    xml->setAttribute ("mixlock", 1);
    xml->setAttribute ("uiw", 1400);
    other->setAttribute ("slot", 1);
    other->setAttribute ("preset", "Vocal Classic");
    // Changed only inside the other slot, so the live parameters should still match those of the
    // first instance.
    other->getChildByAttribute ("id", "time")->setAttribute ("value", 8.0);
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);

    const auto reopened = load();
    ASSERT_NE (reopened, nullptr);
    restore (*reopened, hosttest::withPluginBlock (hostState, edited));

    EXPECT_EQ (textsOf (*reopened), textsOf (*saving));
    // Equal bytes mean that the attributes which are not parameters, such as the preset names and
    // the window width, came through as well.
    const auto savedAgain = hosttest::pluginBlockOf (hostStateOf (*reopened));
    EXPECT_EQ (savedAgain, edited) << xmlOf (savedAgain)->toString();

    // The second round restores what the reopened instance itself saved, with no block put in by
    // hand.
    const auto third = load();
    ASSERT_NE (third, nullptr);
    restore (*third, hostStateOf (*reopened));
    EXPECT_EQ (hosttest::pluginBlockOf (hostStateOf (*third)), edited);
}

TEST_F (Vst3State, DamagedBlockLeavesThePluginAsItWas)
{
    const auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->getParameters()[1]->setValueNotifyingHost (0.2f);
    const auto hostState = hostStateOf (*plugin);
    // Both the state and the values are taken before the damage, as the reference for afterwards.
    const auto before = valuesOf (*plugin);

    auto damaged = hosttest::pluginBlockOf (hostState);
    // Shrinking keeps the front of the block, so its beginning looks right while the XML text
    // breaks off partway.
    damaged.setSize (damaged.getSize() / 3);
    restore (*plugin, hosttest::withPluginBlock (hostState, damaged));

    EXPECT_EQ (valuesOf (*plugin), before);
    // Also covers what the state holds beyond the parameter values.
    EXPECT_EQ (hosttest::pluginBlockOf (hostStateOf (*plugin)), hosttest::pluginBlockOf (hostState));
}
