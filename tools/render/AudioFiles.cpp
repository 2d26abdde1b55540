#include "render/AudioFiles.h"

#include "render/RenderError.h"

#include <juce_audio_formats/juce_audio_formats.h>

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

Audio readAudioFile (const juce::File& file)
{
    auto reader = openReader (file);
    const auto channels = static_cast<int> (reader->numChannels);
    if (channels < 1 || channels > 2)
        failInput (file, juce::String (channels) + " channels; only mono and stereo files can be rendered");
    if (reader->sampleRate < 8000.0 || reader->sampleRate > 384000.0)
        failInput (file, "a rate of " + juce::String (reader->sampleRate) + " Hz; the plug-in runs from 8000 to 384000 Hz");
    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        failInput (file, "too long to render in one go");

    Audio audio;
    audio.rate = reader->sampleRate;
    audio.samples.setSize (channels, static_cast<int> (reader->lengthInSamples));
    if (! reader->read (&audio.samples, 0, audio.samples.getNumSamples(), 0, true, true))
        failInput (file, "the audio data cannot be read");
    return audio;
}

PendingFile::PendingFile (const juce::File& target) : temporary (target, juce::TemporaryFile::useHiddenFile)
{
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        failOutput (target, "no such folder " + folder.getFullPathName());
    if (target.isDirectory())
        failOutput (target, "it is a folder");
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
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        failOutput (file, "cannot open it");
    stream->setPosition (0);
    stream->truncate();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, static_cast<unsigned int> (audio.getNumChannels()), asFloat ? 32 : 24, {}, 0));
    if (writer == nullptr)
        failOutput (file, "the WAV writer refused the format");
    stream.release(); // the writer owns it now
    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || ! writer->flush())
        failOutput (file, "the disk refused the data");
}

void writeBytes (const juce::MemoryBlock& data, const juce::File& file)
{
    if (! file.replaceWithData (data.getData(), data.getSize()))
        failOutput (file, "the disk refused the data");
}
} // namespace render
