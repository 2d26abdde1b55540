#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace render
{
struct Audio
{
    juce::AudioBuffer<float> samples;
    double rate = 48000.0;
};

// Reads a mono or stereo WAV or AIFF file; throws RenderError (input) naming the problem.
Audio readAudioFile (const juce::File& file);

// Opens a hidden temporary file beside the target, so that nothing half-written ever carries the
// target's name; commit() moves it into place and the destructor removes what was not committed.
class PendingFile
{
public:
    // Throws RenderError (output) when the folder is missing or not writable.
    explicit PendingFile (const juce::File& target);
    const juce::File& file() const { return temporary.getFile(); }
    void commit();

private:
    juce::TemporaryFile temporary;
};

// Throws RenderError (output) when the target could not be written, before any work is done.
inline void checkWritable (const juce::File& target) { PendingFile probe (target); }

// 24-bit integer, or 32-bit float; throws RenderError (output).
void writeWav (const juce::AudioBuffer<float>& audio, double rate, bool asFloat, const juce::File& file);

void writeBytes (const juce::MemoryBlock& data, const juce::File& file);
} // namespace render
