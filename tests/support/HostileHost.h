#pragma once

// What an unkind host feeds a plug-in: hostile signals, block sizes of every kind, random
// automation, and an audio thread that processes them while other threads do their worst.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>

namespace hostile
{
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

inline unsigned seedOfThisRun()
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

inline float sampleOf (Signal signal, int index, std::mt19937& random)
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
inline int blockSizeOf (std::mt19937& random)
{
    constexpr int listed[] = { 0, 1, 2, 3, 7, 127, 257, 511, 4096, maximumBlock };
    if (random() % 3 == 0)
        return static_cast<int> (random() % (maximumBlock + 1));
    return listed[random() % std::size (listed)];
}

// A normalised value, with both ends often.
inline float parameterValueOf (std::mt19937& random)
{
    const auto pick = random() % 5;
    if (pick == 0)
        return 0.0f;
    if (pick == 1)
        return 1.0f;
    return std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
}

// Processes one block of the signal and describes the first bad output sample, or is empty.
inline std::string processAndCheck (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& buffer, int length, Signal signal,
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

inline void automateEveryParameter (juce::AudioProcessor& plugin, std::mt19937& random)
{
    for (auto* parameter : plugin.getParameters())
        parameter->setValue (parameterValueOf (random));
}

// Calls its step over and over on a thread of its own until stopped or the step returns false.
class RepeatingThread
{
public:
    explicit RepeatingThread (std::function<bool()> step)
        : thread ([this, repeated = std::move (step)] {
              while (running && repeated())
              {
              }
          })
    {
    }

    ~RepeatingThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

private:
    std::atomic<bool> running { true };
    std::thread thread;
};

// Processes random blocks of random signals on its own thread, as a host's audio thread does,
// until stopped; keeps the first fault it sees.
class AudioThread
{
public:
    AudioThread (juce::AudioProcessor& pluginToRun, unsigned seed) : plugin (pluginToRun), random (seed) {}

    void stop() { loop.stop(); }

    // Read these once stopped.
    std::string fault() const { return firstFault; }
    int blocks() const { return processed; }

private:
    bool processOneBlock()
    {
        const auto signal = allSignals[random() % std::size (allSignals)];
        firstFault = processAndCheck (plugin, buffer, static_cast<int> (random() % 1025), signal, random);
        ++processed;
        return firstFault.empty();
    }

    juce::AudioProcessor& plugin;
    std::mt19937 random;
    juce::AudioBuffer<float> buffer { 2, maximumBlock };
    std::string firstFault;
    std::atomic<int> processed { 0 };
    RepeatingThread loop { [this] { return processOneBlock(); } }; // last: starts once the rest exists
};
} // namespace hostile
