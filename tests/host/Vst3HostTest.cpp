// Loads the built Velmora.vst3 through the framework's VST3 hosting, as a DAW does.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Every test gets a newly loaded instance from SetUp and questions it through the framework's
// host-side classes. Those that need a running plug-in prepare it at a sample rate first and
// release it afterwards, since latency and rendering depend on that rate. The expected parameter
// table fixes both names and positions, and the impulse test relies on those positions when it
// sets parameters by index.
class Vst3Host : public testing::Test
{
protected:
    void SetUp() override
    {
        plugin = hosttest::loadPlugin (format, hosttest::vst3Bundle.getFullPathName());
        ASSERT_NE (plugin, nullptr) << "cannot load " << hosttest::vst3Bundle.getFullPathName();
    }

    // Members are destroyed in reverse order, so the instance goes before the format that loaded
    // it.
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

// One row for each parameter. Adding, removing or moving a row shifts the indices the impulse test
// uses.
struct ParameterView
{
    const char* name;
    const char* defaultText;
};

// Host names and default texts, in host order.
const ParameterView expectedParameters[] = {
    { "Program", "Reverb" },          { "Decay", "2.8 s" },           { "Low decay", "x 1.0" },
    { "High decay", "x 0.50" },       { "Predelay", "40 ms" },        { "Delay left", "0 ms" },
    { "Delay right", "0 ms" },        { "Phase", "0.0 ms" },          { "Chorus", "I" },
    { "Echo", "0 ms" },               { "Outputs", "Front" },         { "Mix", "13 %" },
    { "Wet only", "Off" },            { "Noise", "Off" },             { "Bypass", "Off" },
    { "Duck", "0 %" },                { "Low cut", "Off" },           { "High cut", "Off" },
    { "Pre+ time", "0.0 ms" },        { "Pre+ sync", "Off" },         { "Pre+ note", "1/16" },
    { "Width", "100 %" },             { "Dual", "Off" },              { "Dual routing", "Parallel" },
    { "Dual balance", "50 : 50" },    { "Program 2", "Chorus" },      { "Decay 2", "2.8 s" },
    { "Low decay 2", "x 1.0" },       { "High decay 2", "x 0.50" },   { "Predelay 2", "40 ms" },
    { "Delay left 2", "0 ms" },       { "Delay right 2", "0 ms" },    { "Phase 2", "0.0 ms" },
    { "Chorus 2", "I" },              { "Echo 2", "0 ms" },
};

TEST_F (Vst3Host, ShowsItsIdentity)
{
    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.name, "Velmora");
    EXPECT_EQ (description.manufacturerName, "TARNE AUDIO");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.category, "Fx|Reverb|Delay");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
}

TEST_F (Vst3Host, ListsThirtyFiveParametersWithBypassFlaggedAndNoProgramList)
{
    const auto& parameters = plugin->getParameters();
    // Must be fatal: the loop indexes the table by the plug-in's own count and would otherwise
    // read past its end.
    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (expectedParameters)));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& want = expectedParameters[i];
        auto* p = parameters[i];
        EXPECT_EQ (p->getName (100), want.name) << i;
        // Turns the normalised default into text, so one check covers both the default value and
        // the way it is written.
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), want.defaultText) << want.name;
        EXPECT_TRUE (p->isAutomatable()) << want.name;
    }

    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    EXPECT_EQ (plugin->getBypassParameter()->getName (100), "Bypass");
    EXPECT_EQ (plugin->getNumPrograms(), 0);
}

// A VST3 host's generic view shows a stepped control; the text it shows at each step is the
// choice's label, the same one an LV2 host lists. (The Windows build hosts no LV2.)
#if JUCE_PLUGINHOST_LV2
TEST_F (Vst3Host, ChoiceParametersShowTheirLabelAtEveryStep)
{
    // The LV2 build serves as the source of the labels, so no second list of them has to be kept
    // here.
    juce::LV2PluginFormat lv2Format;
    lv2Format.searchPathsForPlugins (juce::FileSearchPath (hosttest::lv2Bundle.getParentDirectory().getFullPathName()), true, false);
    const auto lv2 = hosttest::loadPlugin (lv2Format, VELMORA_LV2_URI);
    ASSERT_NE (lv2, nullptr);

    int choices = 0;
    for (auto* listed : lv2->getParameters())
    {
        const auto labels = listed->getAllValueStrings();
        // Continuous parameters list no strings, and on/off switches are left out on purpose.
        if (labels.isEmpty() || listed->isBoolean())
            continue;

        ++choices;
        const auto name = listed->getName (100);
        const auto& all = plugin->getParameters();
        // Matched by name, so the two formats need not list their parameters in the same order.
        auto* const* found = std::find_if (all.begin(), all.end(), [&] (auto* p) { return p->getName (100) == name; });
        ASSERT_NE (found, all.end()) << name;
        auto* shown = *found;
        ASSERT_EQ (shown->getNumSteps(), labels.size()) << name;
        // Step s of n sits at s / (n - 1) on the normalised scale. Program has six labels, so step
        // 4 is asked for at 0.8 and must read Echo.
        for (int step = 0; step < labels.size(); ++step)
            EXPECT_EQ (shown->getText (static_cast<float> (step) / static_cast<float> (labels.size() - 1), 100), labels[step]) << name;
    }
    // Without this count the test would pass even if the filter above had skipped every parameter.
    EXPECT_EQ (choices, 15);
}
#endif

TEST_F (Vst3Host, AcceptsOnlyItsThreeLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set input, output;
        bool accepted;
    };
    // Mono may widen to stereo, but stereo may not fold down to mono. The call only asks, so one
    // instance can answer for all the cases.
    const Case cases[] = { { Set::mono(), Set::mono(), true },        { Set::stereo(), Set::stereo(), true },
                           { Set::mono(), Set::stereo(), true },      { Set::stereo(), Set::mono(), false },
                           { Set::create5point1(), Set::create5point1(), false },
                           { Set::stereo(), Set::create5point1(), false } };

    for (const auto& c : cases)
        EXPECT_EQ (plugin->checkBusesLayoutSupported (hosttest::layoutOf (c.input, c.output)), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
}

TEST_F (Vst3Host, ReportsItsLatencyAtEachRate)
{
    // The samples do not scale with the rate: 4 at 48 kHz is about 0.08 ms, while 60 at 96 kHz is
    // about 0.63 ms. Each rate therefore needs its own figure, read after preparing.
    const std::pair<double, int> cases[] = { { 48000.0, 4 }, { 44100.0, 33 }, { 96000.0, 60 } };
    for (const auto& [rate, latency] : cases)
    {
        hosttest::prepare (*plugin, rate);
        EXPECT_EQ (plugin->getLatencySamples(), latency) << rate;
        plugin->releaseResources();
    }
}

struct RenderCase
{
    double rate;
    int inputs, outputs;
};

// Inherits the loading in SetUp, so each combination of rate and layout starts from its own
// instance.
class Vst3Render : public Vst3Host, public testing::WithParamInterface<RenderCase>
{
};

// A mono or stereo signal through the Delay program at half mix: the dry impulse arrives exactly
// one reported latency late, and the machine's echo follows it.
TEST_P (Vst3Render, TurnsAnImpulseIntoDryAndEchoAtEveryRateAndLayout)
{
    const auto [rate, inputs, outputs] = GetParam();
    using Set = juce::AudioChannelSet;
    // The layout is chosen before preparing, so that processing starts with these channel counts.
    ASSERT_TRUE (plugin->setBusesLayout (hosttest::layoutOf (Set::canonicalChannelSet (inputs), Set::canonicalChannelSet (outputs))));

    auto& parameters = plugin->getParameters();
    auto setText = [&] (int index, const juce::String& text) { parameters[index]->setValueNotifyingHost (parameters[index]->getValueForText (text)); };
    setText (0, "Delay");
    setText (4, "0 ms");
    // Indices 5 and 6 are Delay left and Delay right in the table above. Both get the same
    // normalised value, about 0.317, and index 11 is Mix.
    parameters[5]->setValueNotifyingHost (20.0f / 63.0f);
    parameters[6]->setValueNotifyingHost (20.0f / 63.0f);
    parameters[11]->setValueNotifyingHost (0.5f);
    hosttest::prepare (*plugin, rate);

    const auto latency = plugin->getLatencySamples();
    const auto length = static_cast<int> (rate * 0.3);
    // Processing is in place, so the buffer needs the larger channel count. With mono in and
    // stereo out, the second channel goes in silent and comes back filled.
    juce::AudioBuffer<float> buffer (std::max (inputs, outputs), length);
    buffer.clear();
    for (int c = 0; c < inputs; ++c)
        buffer.setSample (c, 0, 1.0f);

    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += 512)
    {
        // Refers to a stretch of the large buffer without copying, so the output replaces the
        // input there. At 48 kHz the 14400 samples make 28 full blocks and a last one of 64.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, std::min (512, length - start));
        plugin->processBlock (block, midi);
    }

    // At half mix the dry impulse is expected at 0.85, not at 0.5.
    const auto dry = 1.0f - 0.15f;
    // The echo may begin 90 ms after the dry sound. At 48 kHz with a latency of 4 that is sample
    // 4324, so samples 5 to 4323 must stay nearly silent.
    const auto echoFrom = latency + static_cast<int> (0.09 * rate);
    for (int c = 0; c < outputs; ++c)
    {
        EXPECT_NEAR (buffer.getSample (c, latency), dry, 1e-4f) << "channel " << c;
        EXPECT_LT (buffer.getMagnitude (c, latency + 1, echoFrom - latency - 1), 1e-3f) << "channel " << c;
        EXPECT_GT (buffer.getMagnitude (c, echoFrom, length - echoFrom), 0.01f) << "channel " << c;
    }
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (RatesAndLayouts, Vst3Render,
                          testing::Values (RenderCase { 44100.0, 1, 1 }, RenderCase { 48000.0, 1, 2 }, RenderCase { 96000.0, 2, 2 },
                                           RenderCase { 48000.0, 2, 2 }, RenderCase { 22050.0, 1, 2 }, RenderCase { 192000.0, 1, 1 }));

TEST_F (Vst3Host, ReportsFortySecondsOfTailAndProcesses)
{
    hosttest::prepare (*plugin, 48000.0);
    EXPECT_NEAR (plugin->getTailLengthSeconds(), 40.0, 1e-6);
    EXPECT_TRUE (hosttest::processesAFiniteBlock (*plugin));
    plugin->releaseResources();
}
} // namespace
