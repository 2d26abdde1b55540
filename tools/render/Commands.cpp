#include "render/Commands.h"

#include "render/Analysis.h"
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
    juce::File bundleFor (const Options& options) { return options.plugin == juce::File() ? defaultPluginBundle() : options.plugin; }

    RenderSettings renderSettingsFor (const Options& options, int inputChannels)
    {
        RenderSettings settings;
        settings.outputChannels = options.stereoOut ? 2 : inputChannels;
        settings.blockSize = options.blockSize;
        settings.keepLatency = options.keepLatency;
        settings.tailSeconds = options.tailSeconds;
        if (options.impulse && options.impulseLength) // the length counts the impulse's own sample
            settings.tailSeconds = std::max (0.0, *options.impulseLength - 1.0 / options.impulseRate);
        else if (options.impulse)
            settings.tailSeconds.reset();
        settings.tempo = options.tempo;
        return settings;
    }

    void saveState (juce::AudioPluginInstance& plugin, const juce::File& file)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        PendingFile pending (file);
        writeBytes (state, pending.file());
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

    juce::String describe (const Rendered& rendered, const Options& options)
    {
        const auto& samples = rendered.audio.samples;
        const double peak = decibels (peakLevel (samples));
        auto line = juce::String (samples.getNumChannels() == 1 ? "mono" : "stereo") + ", " + juce::String (rendered.audio.rate, 0) + " Hz, "
                    + juce::String (samples.getNumSamples() / rendered.audio.rate, 2) + " s (tail "
                    + juce::String ((samples.getNumSamples() - rendered.inputLength) / rendered.audio.rate, 2) + " s), peak "
                    + juce::String (peak, 1) + " dBFS, latency " + juce::String (rendered.latency) + " samples "
                    + (options.keepLatency ? "kept" : "compensated");
        if (peak > 0.0 && ! options.floatOutput)
            line << " (clipped in 24-bit: use --float)";
        return line;
    }

    void printDecay (const Rendered& rendered)
    {
        std::cout << "T30:";
        for (const auto& band : decayPerOctave (rendered.audio.samples, rendered.audio.rate))
            std::cout << "  " << band.centre << " Hz " << (band.t30 ? juce::String (*band.t30, 2) + " s" : juce::String ("--"));
        std::cout << "\n";
    }

    void render (const Options& options)
    {
        const auto input = options.impulse ? impulse (options.impulseRate, options.stereoOut ? 1 : 2) : readAudioFile (options.input);
        PendingFile pendingOutput (options.output);
        for (const auto& other : { options.report, options.saveState })
            if (other != juce::File())
                checkWritable (other);

        auto plugin = loadPlugin (bundleFor (options), input.rate, options.blockSize);
        applySettings (*plugin, options);
        if (options.saveState != juce::File())
            saveState (*plugin, options.saveState);

        const auto settings = renderSettingsFor (options, input.samples.getNumChannels());
        Rendered rendered;
        {
            ProgressBar bar ("Rendering " + options.output.getFileName(), options.quiet);
            rendered = renderThrough (*plugin, input, settings, [&bar] (double fraction) { bar.show (fraction); });
        }
        writeWav (rendered.audio.samples, rendered.audio.rate, options.floatOutput, pendingOutput.file());
        pendingOutput.commit();

        std::cout << options.output.getFullPathName() << ": " << describe (rendered, options) << "\n";
        if (options.impulse)
            printDecay (rendered);
        if (options.report != juce::File())
        {
            const auto title = (options.impulse ? "Impulse response: " : options.input.getFileName() + " -> ") + options.output.getFileName();
            writeReport ({ title, settingsSummary (options) + "  |  " + describe (rendered, options), rendered.audio, rendered.inputLength, options.impulse },
                         options.report);
            std::cout << "Report: " << options.report.getFullPathName() << "\n";
        }
    }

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

void runCommand (const Options& options)
{
    if (options.help)
        std::cout << usageText();
    else if (options.listPresets)
        listPresets (std::cout);
    else if (options.demoFolder != juce::File())
        runDemo (options.demoFolder, bundleFor (options), options.quiet);
    else if (options.output == juce::File())
        settingsOnly (options);
    else
        render (options);
}
} // namespace render
