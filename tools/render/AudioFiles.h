#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace render
{
struct Audio
{
    juce::AudioBuffer<float> samples;
    double rate = 48000.0;
};

// Where a render reads its input, block by block.
class SignalSource
{
public:
    virtual ~SignalSource() = default;
    virtual double rate() const = 0;
    virtual int channels() const = 0;
    virtual int length() const = 0;
    // Fills the first channels() channels of the block from the start on, silence past the end.
    virtual void read (juce::AudioBuffer<float>& block, int start) = 0;
};

// Where a render writes its output, in order.
class AudioSink
{
public:
    virtual ~AudioSink() = default;
    virtual void write (const juce::AudioBuffer<float>& audio, int start, int numSamples) = 0;
};

class MemorySource : public SignalSource
{
public:
    explicit MemorySource (const Audio& a) : audio (a) {}
    double rate() const override { return audio.rate; }
    int channels() const override { return audio.samples.getNumChannels(); }
    int length() const override { return audio.samples.getNumSamples(); }
    void read (juce::AudioBuffer<float>& block, int start) override;

private:
    const Audio& audio;
};

// A mono or stereo WAV or AIFF file, read as the render goes.
class FileSource : public SignalSource
{
public:
    // Throws RenderError (input) naming the problem.
    explicit FileSource (const juce::File& file);
    double rate() const override { return reader->sampleRate; }
    int channels() const override { return static_cast<int> (reader->numChannels); }
    int length() const override { return static_cast<int> (reader->lengthInSamples); }
    void read (juce::AudioBuffer<float>& block, int start) override;

private:
    juce::File file;
    std::unique_ptr<juce::AudioFormatReader> reader;
};

class MemorySink : public AudioSink
{
public:
    MemorySink (int channels, int expectedLength);
    void write (const juce::AudioBuffer<float>& audio, int start, int numSamples) override;
    juce::AudioBuffer<float> take();

private:
    juce::AudioBuffer<float> collected;
    int length = 0;
};

// A WAV file: 24-bit integer, or 32-bit float; throws RenderError (output).
class WavSink : public AudioSink
{
public:
    WavSink (const juce::File& file, double rate, int channels, bool asFloat);
    void write (const juce::AudioBuffer<float>& audio, int start, int numSamples) override;
    // Writes the header; throws RenderError (output) when the disk refused anything.
    void finish();

private:
    juce::File file;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    bool failed = false;
};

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

void writeWav (const juce::AudioBuffer<float>& audio, double rate, bool asFloat, const juce::File& file);

void writeBytes (const juce::MemoryBlock& data, const juce::File& file);
} // namespace render
