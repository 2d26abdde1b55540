// Treats the built Velmora.vst3 as an unkind host would: many rates, layouts and block sizes,
// hostile input, every parameter automated at once, state and reset calls from other threads
// while audio runs. Every block's output must stay finite and within the bound of HostileHost.h.
//
// Each test draws its settings from one random seed, printed at its start; set
// VELMORA_TORTURE_SEED to replay a failing run.

#include "HostedPlugin.h"
#include "support/HostileHost.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
using Set = juce::AudioChannelSet;
using namespace hostile;

class Vst3Torture : public testing::Test
{
protected:
    void SetUp() override
    {
        std::cout << "VELMORA_TORTURE_SEED=" << seed << std::endl;
        RecordProperty ("seed", std::to_string (seed));
        plugin = load();
        ASSERT_NE (plugin, nullptr);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    std::unique_ptr<juce::AudioPluginInstance> load() { return hosttest::loadPlugin (format, hosttest::vst3Bundle.getFullPathName()); }

    void prepare (double rate, const Set& input, const Set& output)
    {
        plugin->releaseResources();
        ASSERT_TRUE (plugin->setBusesLayout (hosttest::layoutOf (input, output)));
        hosttest::prepare (*plugin, rate, maximumBlock);
    }

    void randomiseEveryParameterFromTheMessageThread()
    {
        for (auto* parameter : plugin->getParameters())
            parameter->setValueNotifyingHost (parameterValueOf (random));
    }

    const unsigned seed = seedOfThisRun();
    std::mt19937 random { seed };
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_F (Vst3Torture, OpensProcessesAndClosesManyTimes)
{
    juce::AudioBuffer<float> buffer (2, maximumBlock);
    for (int round = 0; round < 12; ++round)
    {
        auto another = load();
        ASSERT_NE (another, nullptr) << "round " << round;
        hosttest::prepare (*another, 48000.0, maximumBlock);
        automateEveryParameter (*another, random);
        EXPECT_EQ (processAndCheck (*another, buffer, 512, Signal::noise, random), "") << "round " << round;
        if (round % 2 == 0)
            another->releaseResources();
    }
}

struct LayoutCase
{
    Set input, output;
};

class Vst3TortureAtRate : public Vst3Torture, public testing::WithParamInterface<double>
{
};

// Every layout at the rate, in blocks of every kind, each a different signal, with every
// parameter moved between blocks; the first blocks of each layout go through every signal.
TEST_P (Vst3TortureAtRate, KeepsEveryBlockFiniteAndBoundedInEveryLayout)
{
    const auto rate = GetParam();
    const LayoutCase layouts[] = { { Set::mono(), Set::mono() }, { Set::stereo(), Set::stereo() }, { Set::mono(), Set::stereo() } };
    const auto samplesPerLayout = static_cast<int> (juce::jmin (rate, 96000.0) * 2.0);

    juce::AudioBuffer<float> buffer (2, maximumBlock);
    for (const auto& layout : layouts)
    {
        prepare (rate, layout.input, layout.output);
        const auto name = layout.input.getDescription() + " -> " + layout.output.getDescription();

        int block = 0;
        for (int done = 0; done < samplesPerLayout; ++block)
        {
            automateEveryParameter (*plugin, random);
            const auto length = blockSizeOf (random);
            const auto signal = block < static_cast<int> (std::size (allSignals)) ? allSignals[block] : allSignals[random() % std::size (allSignals)];
            const auto fault = processAndCheck (*plugin, buffer, length, signal, random);
            ASSERT_EQ (fault, "") << name << ", block " << block;
            done += juce::jmax (length, 64);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, Vst3TortureAtRate, testing::Values (8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0));

TEST_F (Vst3Torture, TakesAutomationThroughTheEditControllerWhileAudioRuns)
{
    prepare (44100.0, Set::stereo(), Set::stereo());
    AudioThread audio (*plugin, seed + 1);

    for (int round = 0; round < 200; ++round)
    {
        randomiseEveryParameterFromTheMessageThread();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    audio.stop();

    EXPECT_EQ (audio.fault(), "");
    EXPECT_GT (audio.blocks(), 0);
}

// States saved while audio runs under other random settings, restored in random order while
// audio runs and another thread resets the plug-in.
TEST_F (Vst3Torture, SavesRestoresAndResetsWhileAudioRuns)
{
    prepare (48000.0, Set::mono(), Set::stereo());
    AudioThread audio (*plugin, seed + 1);

    std::vector<juce::MemoryBlock> states;
    for (int i = 0; i < 8; ++i)
    {
        randomiseEveryParameterFromTheMessageThread();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        states.emplace_back();
        plugin->getStateInformation (states.back());
    }

    std::atomic<bool> restoring { true };
    std::thread resetter ([&] {
        while (restoring)
        {
            plugin->reset();
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
    });

    for (int round = 0; round < 120; ++round)
    {
        const auto& state = states[random() % states.size()];
        plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    restoring = false;
    resetter.join();
    audio.stop();

    EXPECT_EQ (audio.fault(), "");
    EXPECT_GT (audio.blocks(), 0);
}
} // namespace
