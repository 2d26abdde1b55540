// Treats the built Velmora.vst3 as an unkind host would: many rates, layouts and block sizes,
// hostile input, every parameter automated at once, state and reset calls from other threads
// while audio runs. Every block's output must stay finite and within the bound below.
//
// Each test draws its settings from one random seed, printed at its start; set
// VELMORA_TORTURE_SEED to replay a failing run.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

namespace
{
using Set = juce::AudioChannelSet;

// The loudest output any input within ±1 can give, as the product of each stage's worst-case
// gain (the absolute sum of its impulse response, as linear stages go):
//   a machine's converter clips at ±1.04607, de-emphasis sums to 1, the DC blocker to 2, the
//   output gain is 2.08666, and the Kaiser-windowed sinc back to the host rate sums to 2.17;
//   the dual balance is equal-power, cos + sin ≤ √2; ducking only lowers;
//   the low cut (a Butterworth high-pass) sums to 2.43 at worst, the high cut to 2.04;
//   width 2 doubles the side, (L + R) / 2 + (L − R) ≤ 2 × the larger side (a mono output's
//   fold-down of both sides is no louder); the wet gain is at most 1;
//   the dry path adds at most 1 × the input, and non-finite input counts as 0.
// Far above what music reaches (about 3), but a filter or feedback loop that runs away passes it.
constexpr double machinePeak = 1.04607 * 1.0 * 2.0 * 2.08666 * 2.17;
constexpr double outputBound = machinePeak * 1.41422 * 2.43 * 2.04 * 2.0 * 1.0 + 1.0;

unsigned seedOfThisRun()
{
    if (const auto* chosen = std::getenv ("VELMORA_TORTURE_SEED"))
        return static_cast<unsigned> (std::strtoul (chosen, nullptr, 10));
    return std::random_device {}();
}

enum class Signal
{
    silence,
    noise,
    dc,
    square,
    denormals,
    nonFinite
};
constexpr Signal allSignals[] = { Signal::silence, Signal::noise, Signal::dc, Signal::square, Signal::denormals, Signal::nonFinite };

float sampleOf (Signal signal, int index, std::mt19937& random)
{
    std::uniform_real_distribution<float> fullScale (-1.0f, 1.0f);
    switch (signal)
    {
        case Signal::silence: return 0.0f;
        case Signal::noise: return fullScale (random);
        case Signal::dc: return 1.0f;
        case Signal::square: return (index / 37) % 2 == 0 ? 1.0f : -1.0f;
        case Signal::denormals: return fullScale (random) * std::numeric_limits<float>::denorm_min() * 1000.0f;
        case Signal::nonFinite: break;
    }
    constexpr float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), 0.5f };
    return hostile[random() % std::size (hostile)];
}

// Block sizes a host may send: tiny, odd, the largest prepared, and nothing at all.
constexpr int maximumBlock = 8192;
int blockSizeOf (std::mt19937& random)
{
    constexpr int listed[] = { 0, 1, 2, 3, 7, 127, 257, 511, 4096, maximumBlock };
    if (random() % 3 == 0)
        return static_cast<int> (random() % (maximumBlock + 1));
    return listed[random() % std::size (listed)];
}

// A normalised value, with both ends often.
float parameterValueOf (std::mt19937& random)
{
    const auto pick = random() % 5;
    if (pick == 0)
        return 0.0f;
    if (pick == 1)
        return 1.0f;
    return std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
}

// Processes one block of the signal and describes the first bad output sample, or is empty.
std::string processAndCheck (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, int length, Signal signal,
                             std::mt19937& random)
{
    const auto inputs = plugin.getTotalNumInputChannels();
    const auto outputs = plugin.getTotalNumOutputChannels();
    juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), juce::jmax (inputs, outputs), 0, length);
    block.clear();
    for (int c = 0; c < inputs; ++c)
        for (int i = 0; i < length; ++i)
            block.setSample (c, i, sampleOf (signal, i, random));

    juce::MidiBuffer midi;
    plugin.processBlock (block, midi);

    for (int c = 0; c < outputs; ++c)
        for (int i = 0; i < length; ++i)
            if (const auto y = block.getSample (c, i); ! std::isfinite (y) || std::abs (y) > outputBound)
                return "output " + std::to_string (y) + " at channel " + std::to_string (c) + ", sample " + std::to_string (i)
                       + " of a block of " + std::to_string (length) + ", signal " + std::to_string (static_cast<int> (signal));
    return {};
}

void automateEveryParameter (juce::AudioPluginInstance& plugin, std::mt19937& random)
{
    for (auto* parameter : plugin.getParameters())
        parameter->setValue (parameterValueOf (random));
}

// Processes random blocks of random signals on its own thread, as a host's audio thread does,
// until stopped; keeps the first fault it sees.
class AudioThread
{
public:
    AudioThread (juce::AudioPluginInstance& pluginToRun, unsigned seed)
        : plugin (pluginToRun), random (seed), thread ([this] { run(); })
    {
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    std::string fault() const { return firstFault; }
    int blocks() const { return processed; }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, maximumBlock);
        while (running && firstFault.empty())
        {
            const auto signal = allSignals[random() % std::size (allSignals)];
            firstFault = processAndCheck (plugin, buffer, static_cast<int> (random() % 1025), signal, random);
            ++processed;
        }
    }

    juce::AudioPluginInstance& plugin;
    std::mt19937 random;
    std::atomic<bool> running { true };
    std::string firstFault;
    std::atomic<int> processed { 0 };
    std::thread thread;
};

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
