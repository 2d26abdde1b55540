#include "render/Renderer.h"

#include "render/PluginHost.h"

#include <cmath>

namespace render
{
namespace
{
    // Collects the plug-in's output, dropping the first `skip` samples, and finds where the tail ends.
    class OutputCollector
    {
    public:
        OutputCollector (int channels, int skip, int expectedLength) : skipLeft (skip), collected (static_cast<size_t> (channels))
        {
            for (auto& channel : collected)
                channel.reserve (static_cast<size_t> (expectedLength));
        }

        void add (const juce::AudioBuffer<float>& block, int numSamples)
        {
            const int skip = std::min (skipLeft, numSamples);
            skipLeft -= skip;
            for (int i = skip; i < numSamples; ++i)
            {
                bool loud = false;
                for (size_t c = 0; c < collected.size(); ++c)
                {
                    const auto sample = block.getSample (static_cast<int> (c), i);
                    collected[c].push_back (sample);
                    loud = loud || std::abs (sample) >= quietLevel;
                }
                if (loud)
                    lastLoud = length() - 1;
            }
        }

        int length() const { return static_cast<int> (collected[0].size()); }
        int quietSamplesAtEnd() const { return length() - 1 - lastLoud; }
        int endOfSound() const { return lastLoud + 1; }

        juce::AudioBuffer<float> take (int numSamples) const
        {
            juce::AudioBuffer<float> audio (static_cast<int> (collected.size()), numSamples);
            for (size_t c = 0; c < collected.size(); ++c)
                audio.copyFrom (static_cast<int> (c), 0, collected[c].data(), numSamples);
            return audio;
        }

    private:
        int skipLeft;
        int lastLoud = -1;
        std::vector<std::vector<float>> collected;
    };

    void fillBlock (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& input, int start)
    {
        block.clear();
        const int available = juce::jlimit (0, block.getNumSamples(), input.getNumSamples() - start);
        for (int c = 0; c < input.getNumChannels(); ++c)
            if (available > 0)
                block.copyFrom (c, 0, input, c, start, available);
    }
} // namespace

Rendered renderThrough (juce::AudioPluginInstance& plugin, const Audio& input, const RenderSettings& settings, const ProgressCallback& progress)
{
    const int inputChannels = input.samples.getNumChannels();
    prepareForRender (plugin, inputChannels, settings.outputChannels, input.rate, settings.blockSize);
    FixedTempoPlayHead playHead (settings.tempo, input.rate);
    plugin.setPlayHead (&playHead);

    Rendered result;
    result.latency = plugin.getLatencySamples();
    result.inputLength = input.samples.getNumSamples() + (settings.keepLatency ? result.latency : 0);
    const int skip = settings.keepLatency ? 0 : result.latency;
    const auto secondsToSamples = [&input] (double seconds) { return static_cast<int> (std::lround (seconds * input.rate)); };
    const bool autoTail = ! settings.tailSeconds.has_value();
    const int longestLength = result.inputLength + secondsToSamples (autoTail ? maximumAutoTail : *settings.tailSeconds);
    const int quietSecond = secondsToSamples (1.0);

    OutputCollector output (settings.outputChannels, skip, longestLength + settings.blockSize);
    juce::AudioBuffer<float> block (std::max (inputChannels, settings.outputChannels), settings.blockSize);
    juce::MidiBuffer midi;
    auto heardEnough = [&] {
        return output.length() >= longestLength
               || (autoTail && output.length() >= result.inputLength && output.quietSamplesAtEnd() >= quietSecond);
    };

    for (int position = 0; ! heardEnough(); position += settings.blockSize)
    {
        fillBlock (block, input.samples, position);
        plugin.processBlock (block, midi);
        playHead.advance (settings.blockSize);
        output.add (block, settings.blockSize);
        if (progress)
            progress (std::min (1.0, static_cast<double> (output.length()) / longestLength));
    }
    plugin.setPlayHead (nullptr);

    const int length = autoTail ? std::clamp (output.endOfSound() + quietSecond, result.inputLength, longestLength) : longestLength;
    result.audio.samples = output.take (length);
    result.audio.rate = input.rate;
    return result;
}

Audio impulse (double rate, int channels)
{
    Audio audio;
    audio.rate = rate;
    audio.samples.setSize (channels, 1);
    for (int c = 0; c < channels; ++c)
        audio.samples.setSample (c, 0, 1.0f);
    return audio;
}
} // namespace render
