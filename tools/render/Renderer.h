#pragma once

#include "render/AudioFiles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace render
{
struct RenderSettings
{
    int outputChannels = 2;
    int blockSize = 512;
    bool keepLatency = false;
    std::optional<double> tailSeconds; // empty: until one second below -90 dBFS, at most 40 s
    double tempo = 120.0;
};

struct RenderInfo
{
    double rate = 0.0;
    int channels = 0;
    int length = 0;      // samples written
    int inputLength = 0; // where the tail starts in the output
    int latency = 0;     // what the plug-in reported
    double peak = 0.0;   // largest magnitude written

    double seconds() const { return length / rate; }
    double tailSeconds() const { return (length - inputLength) / rate; }
};

inline constexpr float quietLevel = 3.1622776e-5f; // -90 dBFS
inline constexpr double maximumAutoTail = 40.0;

// Told how far the render is, 0 to 1, now and then.
using ProgressCallback = std::function<void (double)>;

// Prepares the plug-in for the input's rate and layout and renders the input and its tail into
// the sink, lined up with the input unless the settings keep the latency.
RenderInfo renderThrough (juce::AudioPluginInstance& plugin, SignalSource& input, const RenderSettings& settings, AudioSink& output,
                          const ProgressCallback& progress);

// Renders into memory.
struct Rendered
{
    Audio audio;
    RenderInfo info;
};

Rendered renderToMemory (juce::AudioPluginInstance& plugin, const Audio& input, const RenderSettings& settings, const ProgressCallback& progress);

// A full-scale impulse on every channel, followed by silence.
Audio impulse (double rate, int channels);
} // namespace render
