#include "ArdourRig.h"
#include "processor/HalyardProcessor.h"
#include "state/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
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

// The Echo program has no free-running modulation: how long the plug-in ran before the music
// changes its sound only through the rate conversion's phase (see startPhase). The Reverb and
// Chorus programs' modulation runs on, so a DAW's export of them never repeats a fresh render.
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

int clickAt (double rate) { return static_cast<int> (0.1 * rate); }

// A click of -6 dBFS on both sides at 0.1 s, then from 0.2 s a burst of noise, different on
// each side. The region's fades (64 samples at each end) touch only silence.
juce::AudioBuffer<float> testSignal (int length, double rate)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    juce::AudioBuffer<float> signal (2, length);
    signal.clear();
    const int burst = static_cast<int> (0.2 * rate);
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

juce::AudioBuffer<float> withLeadIn (const juce::AudioBuffer<float>& signal, int leadIn, int length)
{
    juce::AudioBuffer<float> padded (signal.getNumChannels(), leadIn + length);
    padded.clear();
    for (int c = 0; c < signal.getNumChannels(); ++c)
        padded.copyFrom (c, leadIn, signal, c, 0, std::min (length, signal.getNumSamples()));
    return padded;
}

juce::AudioBuffer<float> withoutLeadIn (const juce::AudioBuffer<float>& audio, int leadIn)
{
    juce::AudioBuffer<float> trimmed (audio.getNumChannels(), audio.getNumSamples() - leadIn);
    for (int c = 0; c < audio.getNumChannels(); ++c)
        trimmed.copyFrom (c, 0, audio, c, leadIn, trimmed.getNumSamples());
    return trimmed;
}

// The plug-in's own processor, started `leadIn` samples before the signal, its latency taken off.
juce::AudioBuffer<float> processorRender (const juce::AudioBuffer<float>& signal, double rate, int block, int leadIn, int length)
{
    Reference reference;
    auto& processor = reference.processor;
    for (const auto& setting : echoSettings)
        processor.parameters.getParameter (setting.id)->setValueNotifyingHost (processor.parameters.getParameter (setting.id)->convertTo0to1 (setting.value));
    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);

    const auto input = withLeadIn (signal, leadIn, length);
    const int skip = leadIn + processor.getLatencySamples();
    juce::AudioBuffer<float> output (2, length);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int start = 0; start < length + skip; start += block)
    {
        buffer.clear();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block && start + i < input.getNumSamples(); ++i)
                buffer.setSample (c, i, input.getSample (c, start + i));
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                if (const int at = start + i - skip; at >= 0 && at < length)
                    output.setSample (c, at, buffer.getSample (c, i));
    }
    return output;
}

// Ardour exports with the plug-in already running for some blocks. The programs run at 24 kHz,
// so at a rate that is no multiple of it the plug-in meets the host's samples at one of
// rate / gcd (rate, 24000) phases (147 at 44.1 kHz, 2 at 48 kHz) depending on how many samples
// it has seen: find the one the export started at, from the click and the burst (the phases
// part only where the echoes come back).
int startPhase (const juce::AudioBuffer<float>& exported, const juce::AudioBuffer<float>& signal, double rate, int block)
{
    const int irate = static_cast<int> (rate);
    const int phases = irate / std::gcd (irate, 24000);
    const int length = std::min (exported.getNumSamples(), clickAt (rate) + static_cast<int> (0.3 * rate));
    juce::AudioBuffer<float> opening (2, length);
    for (int c = 0; c < 2; ++c)
        opening.copyFrom (c, 0, exported, c, 0, length);

    int best = 0;
    double bestDb = std::numeric_limits<double>::infinity();
    for (int phase = 0; phase < phases; ++phase)
        if (const double db = differenceDb (processorRender (signal, rate, block, phase, length), opening); db < bestDb)
        {
            bestDb = db;
            best = phase;
        }
    return best;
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

        juce::StringArray arguments { session.getFullPathName(), juce::String (c.rate), "1.2", format };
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
        const int phase = startPhase (exported, signal, c.rate, block);
        const auto input = rig.folder (format + "-" + juce::String (c.rate) + "-input.wav");
        const auto rendered = rig.folder (format + "-" + juce::String (c.rate) + "-render.wav");
        ASSERT_TRUE (daw::writeWav (input, withLeadIn (signal, phase, length), c.rate));
        const auto render = renderWithTool (input, rendered, rig.folder (".vst3/Velmora.vst3"), block);
        ASSERT_TRUE (render.ok) << render.output;
        EXPECT_LE (differenceDb (exported, withoutLeadIn (daw::readWav (rendered), phase)), -120.0)
            << "largest difference from velmora-render in dBFS, the plug-in started " << phase << " samples early";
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
