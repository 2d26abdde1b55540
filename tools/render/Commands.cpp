/*
 * Turns parsed options into one action: help, a preset list, a batch, the demo, work on settings
 * alone, or the render of a single file or impulse. A single render opens its input and tests its
 * output paths before it loads the plug-in, so that a bad path fails early. Audio then flows from
 * the source through the plug-in into a temporary WAV file, which takes the target's name only
 * once it is complete. The decay times and the report picture come afterwards, from a copy kept in
 * memory.
 */
#include "render/Commands.h"

#include "render/Analysis.h"
#include "render/Batch.h"
#include "render/Demo.h"
#include "render/Numbers.h"
#include "render/PluginHost.h"
#include "render/Progress.h"
#include "render/RenderError.h"
#include "render/Renderer.h"
#include "render/ReportPicture.h"
#include "render/Settings.h"

#include <iostream>

namespace render
{
namespace
{
    // An empty juce::File stands for an option that was not given, here and in the checks further
    // down.
    juce::File bundleFor (const Options& options) { return options.plugin == juce::File() ? defaultPluginBundle() : options.plugin; }

    RenderSettings renderSettingsFor (const Options& options, int inputChannels)
    {
        RenderSettings settings;
        settings.outputChannels = options.stereoOut ? 2 : inputChannels;
        settings.blockSize = options.blockSize;
        settings.keepLatency = options.keepLatency;
        settings.tailSeconds = options.tailSeconds;
        // For 2 s at 48000 Hz the tail is 95999 samples, which with the impulse makes 96000. The
        // max keeps a length shorter than one sample from giving a negative tail.
        if (options.impulse && options.impulseLength) // the length counts the impulse's own sample
            settings.tailSeconds = std::max (0.0, *options.impulseLength - 1.0 / options.impulseRate);
        else if (options.impulse)
            settings.tailSeconds.reset();
        settings.tempo = options.tempo;
        return settings;
    }

    // An existing state file keeps its old content until the new one is completely written.
    void saveState (juce::AudioPluginInstance& plugin, const juce::File& file)
    {
        PendingFile pending (file);
        writeBytes (componentState (plugin), pending.file());
        pending.commit();
    }

    juce::String settingsSummary (const Options& options)
    {
        juce::StringArray parts;
        if (options.state != juce::File())
            parts.add ("state " + options.state.getFileName());
        if (options.preset.isNotEmpty())
            parts.add ("preset \"" + options.preset + "\"");
        if (options.presetFile != juce::File())
            parts.add ("preset file " + options.presetFile.getFileName());
        for (const auto& [id, value] : options.sets)
            parts.add (id + "=" + value);
        return parts.isEmpty() ? juce::String ("default settings") : parts.joinIntoString (", ");
    }

    juce::String describe (const RenderInfo& info, const Options& options)
    {
        auto line = juce::String (info.channels == 1 ? "mono" : "stereo") + ", " + juce::String (info.rate, 0) + " Hz, "
                    + juce::String (info.seconds(), 2) + " s (tail " + juce::String (info.tailSeconds(), 2) + " s), peak " + levelText (info.peak)
                    + ", latency " + juce::String (info.latency) + " samples " + (options.keepLatency ? "kept" : "compensated");
        // 1.0 is full scale. Integer samples cannot go beyond it, while a float file keeps such
        // peaks.
        if (info.peak > 1.0 && ! options.floatOutput)
            line << " (clipped in 24-bit: use --float)";
        return line;
    }

    void printDecay (const Audio& response)
    {
        std::cout << "T30:";
        // A band whose decay curve does not reach -35 dB has no T30 and prints as "--".
        for (const auto& band : decayPerOctave (response.samples, response.rate))
            std::cout << "  " << band.centre << " Hz " << (band.t30 ? juce::String (*band.t30, 2) + " s" : juce::String ("--"));
        std::cout << "\n";
    }

    // The MemorySource keeps only a reference to impulseStore, so the caller has to own the store
    // and keep it alive longer than the source.
    std::unique_ptr<SignalSource> openSource (const Options& options, Audio& impulseStore)
    {
        if (! options.impulse)
            return std::make_unique<FileSource> (options.input);
        // The output has two channels either way: a mono impulse is rendered with stereoOut, which
        // asks for 2, and a stereo one otherwise, where the output follows the input.
        impulseStore = impulse (options.impulseRate, options.stereoOut ? 1 : 2);
        return std::make_unique<MemorySource> (impulseStore);
    }

    // Writes the file as the render goes; keeps a copy in memory only when something needs it.
    class RenderOutput : public AudioSink
    {
    public:
        RenderOutput (const juce::File& file, double rate, int channels, bool asFloat, bool keepCopy)
            : wav (file, rate, channels, asFloat), copy (keepCopy ? std::make_unique<MemorySink> (channels, static_cast<int> (rate)) : nullptr)
        {
        }

        void write (const juce::AudioBuffer<float>& audio, int start, int numSamples) override
        {
            wav.write (audio, start, numSamples);
            if (copy != nullptr)
                copy->write (audio, start, numSamples);
        }

        WavSink wav;
        std::unique_ptr<MemorySink> copy;
    };

    void render (const Options& options)
    {
        // Declared before input so that it is destroyed after the source that refers to it.
        Audio impulseStore;
        const auto input = openSource (options, impulseStore);
        // Stands before output on purpose: on an exception output is destroyed first and closes
        // the WAV file, and then the temporary file is removed.
        PendingFile pendingOutput (options.output);
        for (const auto& other : { options.report, options.saveState })
            if (other != juce::File())
                checkWritable (other);

        auto plugin = loadPlugin (bundleFor (options), input->rate(), options.blockSize);
        // The settings have to be in place before the state is saved. Saving before the render
        // means that the state file is there even if the render fails.
        applySettings (*plugin, options);
        if (options.saveState != juce::File())
            saveState (*plugin, options.saveState);

        const auto settings = renderSettingsFor (options, input->channels());
        // The copy is needed for the decay times of an impulse and for the report; a plain render
        // goes to disk without being held in memory.
        RenderOutput output (pendingOutput.file(), input->rate(), settings.outputChannels, options.floatOutput,
                             options.impulse || options.report != juce::File());
        RenderInfo info;
        {
            ProgressBar bar ("Rendering " + options.output.getFileName(), options.quiet);
            info = renderThrough (*plugin, *input, settings, output, [&bar] (double fraction) { bar.show (fraction); });
        }
        output.wav.finish();
        pendingOutput.commit();
        // A batch looks for this path followed by ": " in the output of its child processes to
        // tell that a render finished, so the line has to keep that form and come after the
        // commit.
        std::cout << options.output.getFullPathName() << ": " << describe (info, options) << "\n";
        if (output.copy == nullptr)
            return;

        const Audio result { output.copy->take(), info.rate };
        if (options.impulse)
            printDecay (result);
        if (options.report != juce::File())
        {
            const auto title = (options.impulse ? "Impulse response: " : options.input.getFileName() + " -> ") + options.output.getFileName();
            writeReport ({ title, settingsSummary (options) + "  |  " + describe (info, options), result, info.inputLength, options.impulse },
                         options.report);
            std::cout << "Report: " << options.report.getFullPathName() << "\n";
        }
    }

    // No audio is processed here, so the plug-in is loaded at a fixed rate instead of an input's.
    void settingsOnly (const Options& options)
    {
        auto plugin = loadPlugin (bundleFor (options), 48000.0, options.blockSize);
        applySettings (*plugin, options);
        if (options.saveState != juce::File())
            saveState (*plugin, options.saveState);
        if (options.listParams)
            listParameters (*plugin, std::cout);
    }
} // namespace

// The first match wins, so the order sets the precedence: help beats everything, and the missing
// output file is looked at only after the batch and demo modes, which do not use it.
void runCommand (const Options& options)
{
    if (options.help)
        std::cout << usageText() << "\nWithout --plugin: " << defaultPluginBundle().getFullPathName() << "\n";
    else if (options.listPresets)
        listPresets (std::cout);
    else if (options.batch)
        runBatch (options);
    else if (options.demoFolder != juce::File())
        runDemo (options.demoFolder, bundleFor (options), options.quiet);
    else if (options.output == juce::File())
        settingsOnly (options);
    else
        render (options);
}
} // namespace render
