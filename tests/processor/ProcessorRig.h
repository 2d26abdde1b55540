/*
 * Runs a HalyardProcessor the way a host does, so that tests can work with whole signals. A test
 * builds the rig, sets parameters in their own units, calls prepare and then render, which cuts
 * the signal into blocks. The processor keeps its state between renders, so tails and switches can
 * be followed over several calls.
 */
#pragma once

#include "machine/TestSignals.h"
#include "processor/HalyardProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace halyard::test
{
using Channels = std::vector<std::vector<float>>;

// A play head that reports a fixed tempo, or none.
class FixedTempo : public juce::AudioPlayHead
{
public:
    explicit FixedTempo (std::optional<double> tempo) : bpm (tempo) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        // Without a tempo a position is still returned, only with its BPM unset.
        if (bpm)
            position.setBpm (*bpm);
        return position;
    }

private:
    std::optional<double> bpm;
};

// One processor, prepared like a host would, fed whole signals in host-sized blocks.
class ProcessorRig
{
public:
    ProcessorRig (double rate, int inputs, int outputs, int block = 512) : sampleRate (rate), blockSize (block)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
        processor.setBusesLayout (layout);
    }

    // The id must name an existing parameter. The host-side setter takes 0 to 1, hence the
    // conversion.
    void set (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void prepare()
    {
        // prepareToPlay does not itself update what JUCE's getSampleRate and getBlockSize return;
        // this call does.
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    // Processes the input channels in blocks and returns the output channels.
    Channels render (const Channels& input, bool bypassedCallback = false)
    {
        // JUCE processes in place, so one buffer must hold whichever is larger, the inputs or the
        // outputs.
        const auto channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        const auto length = static_cast<int> (input[0].size());
        Channels output (static_cast<size_t> (processor.getTotalNumOutputChannels()), std::vector<float> (input[0].size()));
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += blockSize)
        {
            const auto n = std::min (blockSize, length - start);
            // The last block may be short: 9600 samples in blocks of 512 end with one of 384. The
            // final true keeps the existing allocation.
            buffer.setSize (channels, n, false, false, true);
            // The buffer still holds the previous block's output, which would otherwise leak into
            // channels without input.
            buffer.clear();
            for (size_t c = 0; c < input.size(); ++c)
                buffer.copyFrom (static_cast<int> (c), 0, input[c].data() + start, n);

            if (bypassedCallback)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);

            for (size_t c = 0; c < output.size(); ++c)
                std::copy_n (buffer.getReadPointer (static_cast<int> (c)), n, output[c].begin() + start);
        }
        return output;
    }

    double sampleRate;
    int blockSize;
    HalyardProcessor processor;
};

inline std::vector<float> impulse (size_t length, size_t at = 0, float height = 1.0f)
{
    std::vector<float> x (length, 0.0f);
    x[at] = height;
    return x;
}

inline std::vector<float> silence (size_t length) { return std::vector<float> (length, 0.0f); }
} // namespace halyard::test
