#include "render/Renderer.h"

#include "render/PluginHost.h"

#include <cmath>

namespace render
{
namespace
{
    // Passes the plug-in's output on to the sink: drops the first `skip` samples, and past the
    // input holds quiet samples back until it knows whether sound follows them. The automatic
    // tail ends one second after the last sample at or above -90 dBFS (never inside the input).
    class OutputGate
    {
    public:
        OutputGate (AudioSink& s, RenderInfo& i, int skip, int longest, std::optional<int> quietSecond)
            : sink (s), info (i), skipLeft (skip), longestLength (longest), quietLimit (quietSecond), heldBack (i.channels, quietSecond.value_or (0))
        {
        }

        bool done() const { return finished || info.length + held >= longestLength; }

        void take (const juce::AudioBuffer<float>& block)
        {
            const int skip = std::min (skipLeft, block.getNumSamples());
            skipLeft -= skip;
            for (int i = skip; i < block.getNumSamples() && ! done();)
            {
                const int position = info.length + held;
                if (quietLimit && position >= info.inputLength)
                {
                    holdOrPass (block, i++);
                    continue;
                }
                const int end = quietLimit ? info.inputLength : longestLength;
                const int run = std::min (block.getNumSamples() - i, end - position);
                pass (block, i, run);
                i += run;
            }
        }

        // What is still held back belongs to the output.
        void finish() { release(); }

    private:
        void pass (const juce::AudioBuffer<float>& block, int start, int numSamples)
        {
            release();
            const int lastLoud = lastLoudSample (block, start, numSamples);
            quietRun = lastLoud < 0 ? quietRun + numSamples : start + numSamples - 1 - lastLoud;
            for (int c = 0; c < info.channels; ++c)
                info.peak = std::max (info.peak, static_cast<double> (block.getMagnitude (c, start, numSamples)));
            sink.write (block, start, numSamples);
            info.length += numSamples;
        }

        void holdOrPass (const juce::AudioBuffer<float>& block, int i)
        {
            if (lastLoudSample (block, i, 1) >= 0)
                return pass (block, i, 1);
            if (quietRun >= *quietLimit)
            {
                finished = true;
                return;
            }
            for (int c = 0; c < info.channels; ++c)
                heldBack.setSample (c, held, block.getSample (c, i));
            ++held;
            if (++quietRun == *quietLimit)
            {
                release();
                finished = true;
            }
        }

        int lastLoudSample (const juce::AudioBuffer<float>& block, int start, int numSamples) const
        {
            int last = -1;
            for (int c = 0; c < info.channels; ++c)
            {
                const auto* samples = block.getReadPointer (c);
                for (int i = start + numSamples; i-- > std::max (start, last + 1);)
                    if (std::abs (samples[i]) >= quietLevel)
                    {
                        last = i;
                        break;
                    }
            }
            return last;
        }

        void release()
        {
            if (held > 0)
                sink.write (heldBack, 0, held);
            info.length += held;
            held = 0;
        }

        AudioSink& sink;
        RenderInfo& info;
        int skipLeft;
        const int longestLength;
        const std::optional<int> quietLimit; // empty: a fixed tail
        juce::AudioBuffer<float> heldBack;
        int held = 0;
        int quietRun = 0; // quiet samples at the end of what was passed or held so far
        bool finished = false;
    };
} // namespace

RenderInfo renderThrough (juce::AudioPluginInstance& plugin, SignalSource& input, const RenderSettings& settings, AudioSink& output,
                          const ProgressCallback& progress)
{
    prepareForRender (plugin, input.channels(), settings.outputChannels, input.rate(), settings.blockSize);
    FixedTempoPlayHead playHead (settings.tempo, input.rate());
    plugin.setPlayHead (&playHead);

    RenderInfo info;
    info.rate = input.rate();
    info.channels = settings.outputChannels;
    info.latency = plugin.getLatencySamples();
    info.inputLength = input.length() + (settings.keepLatency ? info.latency : 0);
    const auto samplesOf = [&info] (double seconds) { return static_cast<int> (std::lround (seconds * info.rate)); };
    const bool autoTail = ! settings.tailSeconds.has_value();
    const int longestLength = info.inputLength + samplesOf (autoTail ? maximumAutoTail : *settings.tailSeconds);

    OutputGate gate (output, info, settings.keepLatency ? 0 : info.latency, longestLength, autoTail ? std::optional (samplesOf (1.0)) : std::nullopt);
    juce::AudioBuffer<float> block (std::max (input.channels(), settings.outputChannels), settings.blockSize);
    juce::MidiBuffer midi;
    for (int position = 0; ! gate.done(); position += settings.blockSize)
    {
        block.clear();
        input.read (block, position);
        plugin.processBlock (block, midi);
        playHead.advance (settings.blockSize);
        gate.take (block);
        if (progress)
            progress (std::min (1.0, static_cast<double> (position) / std::max (1, autoTail ? info.inputLength : longestLength)));
    }
    gate.finish();
    plugin.setPlayHead (nullptr);
    return info;
}

Rendered renderToMemory (juce::AudioPluginInstance& plugin, const Audio& input, const RenderSettings& settings, const ProgressCallback& progress)
{
    MemorySource source (input);
    MemorySink sink (settings.outputChannels, input.samples.getNumSamples());
    Rendered rendered;
    rendered.info = renderThrough (plugin, source, settings, sink, progress);
    rendered.audio.samples = sink.take();
    rendered.audio.rate = input.rate;
    return rendered;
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
