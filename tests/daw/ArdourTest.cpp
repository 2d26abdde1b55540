#include "ArdourRig.h"
#include "processor/HalyardProcessor.h"
#include "state/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using daw::ArdourRig;
using daw::ArdourRun;

namespace
{
enum class Format
{
    vst3,
    lv2
};

juce::String nameOf (Format format) { return format == Format::vst3 ? "VST3" : "LV2"; }

// A setting in the parameter's own unit, as presets and velmora-render write them.
struct Setting
{
    const char* id;
    float value;
};

// The signal opens with more silence than the plug-in takes to fall asleep, so that in the export
// and in velmora-render alike it meets the click as a plug-in just reset, however long the host ran
// it before.
const std::vector<Setting> echoSettings { { "program", 4.0f }, { "echo", 20.0f }, { "mix", 0.7f }, { "lowcut", 150.0f } };

// A new instance of the plug-in's own processor: what its menu and defaults give.
struct Reference
{
    HalyardProcessor processor;

    juce::RangedAudioParameter& parameter (int index) const
    {
        return *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    }

    int indexOf (const juce::String& id) const
    {
        for (int i = 0; i < processor.getParameters().size(); ++i)
            if (parameter (i).paramID == id)
                return i;
        return -1;
    }

    float plainValue (int index) const { return parameter (index).convertFrom0to1 (parameter (index).getValue()); }
};

// Ardour takes the VST3's parameters by index and normalised value, the LV2's properties by
// symbol and value in the parameter's unit.
juce::StringArray hostSettings (Format format, const std::vector<Setting>& settings)
{
    Reference reference;
    juce::StringArray arguments;
    for (const auto& setting : settings)
    {
        const int index = reference.indexOf (setting.id);
        arguments.add (format == Format::lv2 ? juce::String (setting.id) + "=" + juce::String (setting.value)
                                             : juce::String (index) + "=" + juce::String (reference.parameter (index).convertTo0to1 (setting.value), 9));
    }
    return arguments;
}

int clickAt (double rate) { return static_cast<int> (0.7 * rate); }

// A click of -6 dBFS on both sides at 0.7 s, then from 0.8 s a burst of noise, different on
// each side. The region's fades (64 samples at each end) touch only silence.
juce::AudioBuffer<float> testSignal (int length, double rate)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    juce::AudioBuffer<float> signal (2, length);
    signal.clear();
    const int burst = static_cast<int> (0.8 * rate);
    for (int side = 0; side < 2; ++side)
    {
        signal.setSample (side, clickAt (rate), 0.5f);
        for (int i = burst; i < burst + 2000; ++i)
            signal.setSample (side, i, noise (random));
    }
    return signal;
}

double differenceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<double>::infinity();
    float largest = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return 20.0 * std::log10 (static_cast<double> (largest));
}

int loudestSampleNear (const juce::AudioBuffer<float>& audio, int side, int centre, int reach)
{
    int loudest = centre - reach;
    for (int i = centre - reach; i <= centre + reach; ++i)
        if (std::abs (audio.getSample (side, i)) > std::abs (audio.getSample (side, loudest)))
            loudest = i;
    return loudest;
}

struct Render
{
    bool ok;
    juce::String output;
};

// velmora-render run as a user runs it on the same input, with the settings in its own terms.
Render renderWithTool (const juce::File& input, const juce::File& output, const juce::File& plugin, int block)
{
    juce::StringArray command { VELMORA_RENDER, "--quiet", "--plugin", plugin.getFullPathName(), "--float", "--tail", "0", "--block", juce::String (block) };
    for (const auto& setting : echoSettings)
        command.addArray ({ "--set", juce::String (setting.id) + "=" + juce::String (setting.value) });
    command.addArray ({ input.getFullPathName(), output.getFullPathName() });
    juce::ChildProcess tool;
    if (! tool.start (command))
        return { false, "velmora-render did not start" };
    const auto text = tool.readAllProcessOutput();
    return { tool.waitForProcessToFinish (60000) && tool.getExitCode() == 0, text };
}

std::map<int, double> vst3Values (const ArdourRun& run)
{
    std::map<int, double> values;
    for (const auto& line : run.values ("parameter"))
    {
        const auto words = juce::StringArray::fromTokens (line, " ", "");
        values[words[0].getIntValue()] = words[1].getDoubleValue();
    }
    return values;
}

// Each LV2 property's default as Ardour read it from the plug-in's description.
std::map<juce::String, double> lv2HostDefaults (const ArdourRun& run)
{
    std::map<juce::String, double> defaults;
    for (const auto& line : run.values ("property"))
    {
        const auto words = juce::StringArray::fromTokens (line, " ", "");
        defaults[words[0]] = words[2].getDoubleValue();
    }
    return defaults;
}

juce::StringArray factoryPresetNames()
{
    juce::StringArray names;
    for (const auto& preset : halyard::factoryPresets)
        names.add (preset.name);
    return names;
}

// Every parameter of `actual` as normalised values, against the reference.
void expectSameParameters (const Reference& actual, const Reference& expected)
{
    for (int i = 0; i < expected.processor.getParameters().size(); ++i)
        EXPECT_NEAR (actual.parameter (i).getValue(), expected.parameter (i).getValue(), 1.0e-6) << expected.parameter (i).paramID;
}

struct SessionCase
{
    Format format;
    double rate;
    int latency;
};

TEST (ArdourSessionTest, ClickArrivesOnItsSampleAndTheReopenedSessionSoundsAsVelmoraRender)
{
    ArdourRig rig;
    for (const auto& c : { SessionCase { Format::vst3, 44100.0, 33 }, SessionCase { Format::vst3, 48000.0, 4 }, SessionCase { Format::lv2, 44100.0, 33 },
                           SessionCase { Format::lv2, 48000.0, 4 } })
    {
        const auto format = nameOf (c.format);
        SCOPED_TRACE (format + " at " + juce::String (c.rate) + " Hz");
        const auto session = rig.folder (format + "-" + juce::String (c.rate));
        const auto exports = rig.folder (format + "-" + juce::String (c.rate) + "-export");

        juce::StringArray arguments { session.getFullPathName(), juce::String (c.rate), "1.8", format };
        arguments.addArray (hostSettings (c.format, echoSettings));
        const auto made = rig.run ("make_session.lua", arguments, [&] { session.deleteRecursively(); });
        ASSERT_TRUE (made.finished) << made.describe();
        EXPECT_EQ (made.value ("latency").getIntValue(), c.latency);

        const int length = made.value ("length").getIntValue();
        const auto signal = testSignal (length, c.rate);
        ASSERT_TRUE (daw::replaceTake (session, signal, c.rate));

        const auto reopened = rig.run ("open_session.lua", { session.getFullPathName(), format, exports.getFullPathName(), ArdourRig::floatExportPreset },
                                       [&] { exports.deleteRecursively(); });
        ASSERT_TRUE (reopened.finished) << reopened.describe();
        EXPECT_EQ (reopened.value ("latency").getIntValue(), c.latency);
        if (c.format == Format::vst3)
        {
            for (const auto& [index, value] : vst3Values (made))
                EXPECT_NEAR (vst3Values (reopened)[index], value, 1.0e-6) << "parameter " << index << " after reopening";
        }

        const auto exportedFiles = exports.findChildFiles (juce::File::findFiles, false, "*.wav");
        ASSERT_EQ (exportedFiles.size(), 1) << reopened.describe();
        double exportedRate = 0.0;
        const auto exported = daw::readWav (exportedFiles[0], &exportedRate);
        ASSERT_EQ (exported.getNumSamples(), length);
        EXPECT_EQ (exportedRate, c.rate);
        for (int side = 0; side < 2; ++side)
            EXPECT_EQ (loudestSampleNear (exported, side, clickAt (c.rate), static_cast<int> (0.02 * c.rate)), clickAt (c.rate))
                << "the dry click is off its sample on side " << side;

        const int block = made.value ("block").getIntValue();
        const auto input = rig.folder (format + "-" + juce::String (c.rate) + "-input.wav");
        const auto rendered = rig.folder (format + "-" + juce::String (c.rate) + "-render.wav");
        ASSERT_TRUE (daw::writeWav (input, signal, c.rate));
        const auto render = renderWithTool (input, rendered, rig.folder (".vst3/Velmora.vst3"), block);
        ASSERT_TRUE (render.ok) << render.output;
        EXPECT_LE (differenceDb (exported, daw::readWav (rendered)), -120.0) << "largest difference from velmora-render in dBFS";
    }
}

TEST (ArdourPresetTest, HostListsTheFactoryPresetsOfEachFormat)
{
    ArdourRig rig;
    for (const auto format : { Format::vst3, Format::lv2 })
    {
        SCOPED_TRACE (nameOf (format));
        const auto session = rig.folder ("presets-" + nameOf (format));
        const auto run = rig.run ("presets.lua", { session.getFullPathName(), "48000", nameOf (format) }, [&] { session.deleteRecursively(); });
        ASSERT_TRUE (run.finished) << run.describe();

        const auto listed = run.values ("preset");
        const auto expected = factoryPresetNames();
        juce::StringArray missing, unexpected;
        for (const auto& name : expected)
            if (! listed.contains (name))
                missing.add (name);
        for (const auto& name : listed)
            if (! expected.contains (name))
                unexpected.add (name);
        EXPECT_TRUE (missing.isEmpty()) << "Ardour lists " << listed.size() << " presets; missing: " << missing.joinIntoString (", ");
        EXPECT_TRUE (unexpected.isEmpty()) << "not factory presets: " << unexpected.joinIntoString (", ");
    }
}

// The state the LV2 holds after Ardour loaded "Vocal Classic" from the bundle, as Ardour saved it.
TEST (ArdourPresetTest, Lv2PresetLoadedThroughTheHostGivesTheStateOfThePluginsMenu)
{
    ArdourRig rig;
    const auto session = rig.folder ("preset-lv2");
    const auto run = rig.run ("presets.lua", { session.getFullPathName(), "48000", "LV2", "Vocal Classic" }, [&] { session.deleteRecursively(); });
    ASSERT_TRUE (run.finished) << run.describe();

    Reference loaded;
    const auto state = daw::savedLv2State (session);
    loaded.processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    Reference chosen;
    chosen.processor.loadFactoryPreset (halyard::findFactoryPreset ("Vocal Classic"));
    EXPECT_EQ (loaded.processor.getPresetName(), "Vocal Classic");
    expectSameParameters (loaded, chosen);
}

// Ardour 7.3 deadlocks here: VST3Plugin::load_preset holds the instance's process lock while the
// framework's setComponentState calls restartComponent, which takes the same lock. Switched on
// with -DVELMORA_DAW_VST3_PRESET_LOAD=ON; the run's deadline turns the hang into a failure that
// shows every thread.
TEST (ArdourPresetTest, Vst3PresetLoadedThroughTheHostGivesTheStateOfThePluginsMenu)
{
    ArdourRig rig;
    const auto session = rig.folder ("preset-vst3");
    const auto run = rig.run ("presets.lua", { session.getFullPathName(), "48000", "VST3", "Vocal Classic" }, [&] { session.deleteRecursively(); });
    ASSERT_TRUE (run.finished) << run.describe();

    Reference chosen;
    chosen.processor.loadFactoryPreset (halyard::findFactoryPreset ("Vocal Classic"));
    const auto hostValues = vst3Values (run);
    for (int i = 0; i < chosen.processor.getParameters().size(); ++i)
        EXPECT_NEAR (hostValues.at (i), chosen.parameter (i).getValue(), 1.0e-6) << chosen.parameter (i).paramID;
}

// Ardour 7.3 keeps for an LV2 patch property only the value it last set itself (none on a fresh
// instance or after reopening; its Lua cannot reach the values the plug-in announces), so what
// the host holds is checked as the defaults it read from the plug-in's description and the state
// it saves for the plug-in.
TEST (ArdourLv2ValuesTest, HostHoldsThePluginsDefaultsOnAFreshInstance)
{
    ArdourRig rig;
    const auto session = rig.folder ("fresh-lv2");
    const auto run = rig.run ("make_session.lua", { session.getFullPathName(), "48000", "0", "LV2" }, [&] { session.deleteRecursively(); });
    ASSERT_TRUE (run.finished) << run.describe();

    const auto hostDefaults = lv2HostDefaults (run);
    Reference fresh;
    EXPECT_EQ (hostDefaults.size(), static_cast<size_t> (fresh.processor.getParameters().size()));
    for (int i = 0; i < fresh.processor.getParameters().size(); ++i)
    {
        const auto& parameter = fresh.parameter (i);
        ASSERT_TRUE (hostDefaults.count (parameter.paramID)) << parameter.paramID;
        EXPECT_NEAR (hostDefaults.at (parameter.paramID), fresh.plainValue (i), 1.0e-4) << parameter.paramID;
    }
}

TEST (ArdourLv2ValuesTest, ValuesSetThroughTheHostSurviveSaveCloseAndReopen)
{
    ArdourRig rig;
    const auto session = rig.folder ("reload-lv2");
    juce::StringArray arguments { session.getFullPathName(), "48000", "0", "LV2" };
    arguments.addArray (hostSettings (Format::lv2, echoSettings));
    const auto made = rig.run ("make_session.lua", arguments, [&] { session.deleteRecursively(); });
    ASSERT_TRUE (made.finished) << made.describe();
    const auto reopened = rig.run ("open_session.lua", { session.getFullPathName(), "LV2", "save" });
    ASSERT_TRUE (reopened.finished) << reopened.describe();

    Reference saved;
    const auto state = daw::savedLv2State (session);
    saved.processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    Reference expected;
    for (const auto& setting : echoSettings)
        expected.processor.parameters.getParameter (setting.id)->setValueNotifyingHost (
            expected.processor.parameters.getParameter (setting.id)->convertTo0to1 (setting.value));
    expectSameParameters (saved, expected);
}
} // namespace
