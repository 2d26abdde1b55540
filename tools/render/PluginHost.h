#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace render
{
// The Velmora installed beside this program, else the one next to this build, else the one in ~/.vst3.
juce::File defaultPluginBundle();

// Loads the VST3 as a DAW does; throws RenderError (plugin) when it does not load.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double rate, int blockSize);

bool isVelmora (const juce::AudioPluginInstance& plugin);

// A transport that plays from the start at a fixed tempo in 4/4.
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (double bpm, double rate) : tempo (bpm), sampleRate (rate) {}
    juce::Optional<PositionInfo> getPosition() const override;
    void advance (int samples) { position += samples; }

private:
    double tempo, sampleRate;
    juce::int64 position = 0;
};

// Gives the plug-in the layout (throws RenderError when it refuses it), prepares it for the rate
// and block size and lets it announce its latency.
void prepareForRender (juce::AudioPluginInstance& plugin, int inputChannels, int outputChannels, double rate, int blockSize);

// The state block a DAW keeps in its project for the plug-in (the VST3 component state), and
// the plug-in given one back.
juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin);
void setComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& block);

// Loads a state block as componentState() gives it; throws RenderError (input) when the file
// cannot be read or, for Velmora, holds no Velmora state.
void loadState (juce::AudioPluginInstance& plugin, const juce::File& file);
} // namespace render
