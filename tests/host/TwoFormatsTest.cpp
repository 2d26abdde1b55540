// A session can hold Velmora.vst3 and Velmora.lv2 at once, several instances of each. Two copies
// of the plug-in's code then live in one process, and nothing of one may reach the other, nor one
// instance's state another's: every instance must sound exactly as it does alone.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <string>
#include <vector>

namespace
{
enum class Format
{
    vst3,
    lv2
};

// A stepped parameter and the label of the step it is set to.
struct Setting
{
    const char* parameter;
    const char* label;
};

struct Setup
{
    const char* name;
    Format format;
    std::vector<Setting> settings;
};

const std::vector<Setup> setups {
    { "VST3 Reverb 1.5 s", Format::vst3, { { "Program", "Reverb" }, { "Decay", "1.5 s" } } },
    { "VST3 Echo 3.0 s and Space", Format::vst3, { { "Program", "Echo" }, { "Decay", "3.0 s" }, { "Dual", "On" }, { "Program 2", "Space" } } },
    { "LV2 Chorus 0.8 s", Format::lv2, { { "Program", "Chorus" }, { "Decay", "0.8 s" } } },
    { "LV2 Space 2.0 s and Delay", Format::lv2, { { "Program", "Space" }, { "Decay", "2.0 s" }, { "Dual", "On" }, { "Program 2", "Delay" } } },
};

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numBlocks = 60;

class Formats
{
public:
    Formats()
    {
        // Only the bundle under test, not what the machine has installed.
        lv2.searchPathsForPlugins (juce::FileSearchPath (hosttest::lv2Bundle.getParentDirectory().getFullPathName()), true, false);
    }

    std::unique_ptr<juce::AudioPluginInstance> load (Format format)
    {
        if (format == Format::vst3)
            return hosttest::loadPlugin (vst3, hosttest::vst3Bundle.getFullPathName(), sampleRate, blockSize);
        return hosttest::loadPlugin (lv2, VELMORA_LV2_URI, sampleRate, blockSize);
    }

private:
    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;
};

// One instance made, set and prepared as its setup says, fed noise of its own block by block; what
// it gives back is kept, channel after channel for each block.
class Rendering
{
public:
    Rendering (Formats& formats, const Setup& setupIn, unsigned seed) : setup (setupIn), noise (seed), plugin (formats.load (setup.format))
    {
        if (plugin == nullptr)
            return;
        for (const auto& setting : setup.settings)
            if (auto* parameter = parameterNamed (setting.parameter))
                parameter->setValueNotifyingHost (parameter->getValueForText (setting.label));
        hosttest::prepare (*plugin, sampleRate, blockSize);
    }

    ~Rendering()
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    // Why the instance is not as its setup says, or nothing.
    std::string fault() const
    {
        if (plugin == nullptr)
            return std::string ("cannot load ") + setup.name;
        for (const auto& setting : setup.settings)
        {
            auto* parameter = parameterNamed (setting.parameter);
            if (parameter == nullptr || parameter->getCurrentValueAsText() != setting.label)
                return std::string (setup.name) + ": " + setting.parameter + " is not " + setting.label;
        }
        return {};
    }

    void processBlock()
    {
        const auto channels = std::max (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, blockSize);
        std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, sample (noise));

        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
        for (int c = 0; c < plugin->getTotalNumOutputChannels(); ++c)
            output.insert (output.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
    }

    const Setup& setup;
    std::vector<float> output;

private:
    juce::AudioProcessorParameter* parameterNamed (const juce::String& name) const
    {
        for (auto* p : plugin->getParameters())
            if (p->getName (100) == name)
                return p;
        return nullptr;
    }

    std::mt19937 noise;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

// The index of the first sample whose bits differ, or -1.
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return static_cast<long> (std::min (a.size(), b.size()));
    const auto [at, _] = std::mismatch (a.begin(), a.end(), b.begin(), [] (float x, float y) { return std::bit_cast<uint32_t> (x) == std::bit_cast<uint32_t> (y); });
    return at == a.end() ? -1 : static_cast<long> (at - a.begin());
}

TEST (TwoFormats, EveryInstanceAmongOthersSoundsBitForBitAsItDoesAlone)
{
    Formats formats;
    std::vector<std::vector<float>> alone;
    for (size_t i = 0; i < setups.size(); ++i)
    {
        Rendering run (formats, setups[i], static_cast<unsigned> (i + 1));
        ASSERT_EQ (run.fault(), "");
        for (int block = 0; block < numBlocks; ++block)
            run.processBlock();
        alone.push_back (run.output);
    }
    for (size_t i = 0; i < setups.size(); ++i)
        for (size_t j = i + 1; j < setups.size(); ++j)
            ASSERT_NE (alone[i], alone[j]) << setups[i].name << " and " << setups[j].name << " sound alike: the settings did not reach the plug-in";

    std::vector<std::unique_ptr<Rendering>> together;
    for (size_t i = 0; i < setups.size(); ++i)
    {
        together.push_back (std::make_unique<Rendering> (formats, setups[i], static_cast<unsigned> (i + 1)));
        ASSERT_EQ (together.back()->fault(), "");
    }
    for (int block = 0; block < numBlocks; ++block)
        for (auto& run : together)
            run->processBlock();

    for (size_t i = 0; i < setups.size(); ++i)
        EXPECT_EQ (firstDifference (together[i]->output, alone[i]), -1) << setups[i].name << " sounds otherwise among the others";
}
} // namespace
