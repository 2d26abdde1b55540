/*
 * Feeds audio into a render and takes the result to memory or disk; the failures checked for here
 * are thrown as a RenderError that names the file. Sources are asked for blocks by absolute
 * position, while sinks append in call order: their start argument counts into the buffer passed
 * in, not into the output. To replace a file in one step, PendingFile hands out a temporary path,
 * a WavSink fills it, finish() closes it and commit() moves it over the target, in that order.
 */
#include "render/AudioFiles.h"

#include "render/RenderError.h"


namespace render
{
namespace
{
    [[noreturn]] void failInput (const juce::File& file, const juce::String& problem)
    {
        throw RenderError (Failure::input, (file.getFullPathName() + ": " + problem).toStdString());
    }

    [[noreturn]] void failOutput (const juce::File& file, const juce::String& problem)
    {
        throw RenderError (Failure::output, ("cannot write " + file.getFullPathName() + ": " + problem).toStdString());
    }

    // A missing file, a folder and an unreadable file would all give a null reader as well, so
    // they are ruled out first to get messages of their own. The reader owns its stream and so
    // outlives the format manager.
    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file)
    {
        if (! file.exists())
            failInput (file, "no such file");
        if (file.isDirectory())
            failInput (file, "is a folder, not an audio file");
        if (! juce::FileInputStream (file).openedOk())
            failInput (file, "cannot be read (permissions?)");

        juce::AudioFormatManager formats;
        formats.registerFormat (new juce::WavAudioFormat(), true);
        formats.registerFormat (new juce::AiffAudioFormat(), false);
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            failInput (file, "not a WAV or AIFF audio file");
        return reader;
    }
} // namespace

void MemorySource::read (juce::AudioBuffer<float>& block, int start)
{
    // With 1000 samples, start 900 and a block of 512, available is 100 and the other 412 samples
    // stay silent; at start 1200 the difference of -200 is clamped to 0.
    const int available = juce::jlimit (0, block.getNumSamples(), length() - start);
    for (int c = 0; c < channels(); ++c)
    {
        block.clear (c, 0, block.getNumSamples());
        if (available > 0)
            block.copyFrom (c, 0, audio.samples, c, start, available);
    }
}

FileSource::FileSource (const juce::File& f) : file (f), reader (openReader (f))
{
    const auto numChannels = channels();
    if (numChannels < 1 || numChannels > 2)
        failInput (file, juce::String (numChannels) + " channels; only mono and stereo files can be rendered");
    if (rate() < 8000.0 || rate() > 384000.0)
        failInput (file, "a rate of " + juce::String (rate()) + " Hz; the plug-in runs from 8000 to 384000 Hz");
    // length() narrows the 64-bit count to int, so it is bounded here; half the int range is about
    // 6.2 hours at 48 kHz.
    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        failInput (file, "too long to render in one go");
}

void FileSource::read (juce::AudioBuffer<float>& block, int start)
{
    // Past the end the reader fills silence.
    if (! reader->read (block.getArrayOfWritePointers(), channels(), start, block.getNumSamples()))
        failInput (file, "the audio data cannot be read");
}

MemorySink::MemorySink (int channels, int expectedLength) : collected (channels, expectedLength) {}

void MemorySink::write (const juce::AudioBuffer<float>& audio, int start, int numSamples)
{
    // Growing to twice the need keeps reallocations few: 47616 samples held plus 512 exceed a
    // capacity of 48000, which then becomes 96256.
    if (length + numSamples > collected.getNumSamples())
        collected.setSize (collected.getNumChannels(), 2 * (length + numSamples), true, false, true);
    for (int c = 0; c < collected.getNumChannels(); ++c)
        collected.copyFrom (c, length, audio, c, start, numSamples);
    length += numSamples;
}

juce::AudioBuffer<float> MemorySink::take()
{
    // Cuts off the spare capacity. The buffer is then moved out while length keeps its value, so
    // this has to be the last call on the sink.
    collected.setSize (collected.getNumChannels(), length, true, false, true);
    return std::move (collected);
}

WavSink::WavSink (const juce::File& f, double rate, int channels, bool asFloat) : file (f)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        failOutput (file, "cannot open it");
    // FileOutputStream opens an existing file at its end; without these two steps the new data
    // would follow the old.
    stream->setPosition (0);
    stream->truncate();

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), rate, static_cast<unsigned int> (channels), asFloat ? 32 : 24, {}, 0));
    if (writer == nullptr)
        failOutput (file, "the WAV writer refused the format");
    stream.release(); // the writer owns it now
}

void WavSink::write (const juce::AudioBuffer<float>& audio, int start, int numSamples)
{
    const float* channels[2] {};
    for (int c = 0; c < audio.getNumChannels() && c < 2; ++c)
        channels[c] = audio.getReadPointer (c, start);
    // The write stands first in the expression so that it runs even after a failure; once set,
    // failed stays set until finish() reports it.
    failed = ! writer->writeFromFloatArrays (channels, static_cast<int> (writer->getNumChannels()), numSamples) || failed;
}

void WavSink::finish()
{
    if (! writer->flush() || failed)
        failOutput (file, "the disk refused the data");
    // Destroying the writer closes the file, which has to happen before commit() moves it.
    writer.reset();
}

PendingFile::PendingFile (const juce::File& target) : temporary (target, juce::TemporaryFile::useHiddenFile)
{
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        failOutput (target, "no such folder " + folder.getFullPathName());
    if (target.isDirectory())
        failOutput (target, "it is a folder");
    // Tests the folder by really creating the file. If this throws, the temporary member is
    // already built, so its destructor still runs.
    if (! temporary.getFile().create())
        failOutput (target, "the folder is not writable");
}

void PendingFile::commit()
{
    if (! temporary.overwriteTargetFileWithTemporary())
        failOutput (temporary.getTargetFile(), "cannot replace it");
}

void writeWav (const juce::AudioBuffer<float>& audio, double rate, bool asFloat, const juce::File& file)
{
    WavSink sink (file, rate, audio.getNumChannels(), asFloat);
    sink.write (audio, 0, audio.getNumSamples());
    sink.finish();
}

void writeBytes (const juce::MemoryBlock& data, const juce::File& file)
{
    if (! file.replaceWithData (data.getData(), data.getSize()))
        failOutput (file, "the disk refused the data");
}
} // namespace render
