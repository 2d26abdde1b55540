/*
 * Produces a folder of listening examples: a dry source, then for each preset in a fixed list a
 * render of that source and a picture of it, plus a picture of the preset's impulse response. Each
 * preset is rendered twice, since level and tail are measured on the source and the decay time on
 * the impulse. The measurements are collected as rows and printed as a table once all presets are
 * done. An exception from any step ends the demo and leaves the files already committed in place.
 */
#include "render/Demo.h"

#include "render/Analysis.h"
#include "render/DemoSource.h"
#include "render/Numbers.h"
#include "render/PluginHost.h"
#include "render/Progress.h"
#include "render/RenderError.h"
#include "render/Renderer.h"
#include "render/ReportPicture.h"
#include "render/Settings.h"

#include <cstdio>

namespace render
{
namespace
{
    constexpr double demoRate = 48000.0;
    const char* const demoPresets[] { "Vocal Classic", "Big Hall 4.5", "Echo Into Plate", "Chorus Wide" };

    // "Big Hall 4.5" becomes "big-hall-4-5". Lower-casing has to come first, because the last step
    // drops capitals. Two presets with the same stem would overwrite each other's files.
    juce::String fileStem (const juce::String& preset)
    {
        return preset.toLowerCase().replaceCharacters (" .+", "---").retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789-");
    }

    // The T30 comes from the impulse render; peak and tail come from the render of the demo
    // source.
    struct DemoRow
    {
        juce::String preset;
        double peakDb;
        std::optional<double> t30At500;
        double tailSeconds;
    };

    // Loads a fresh plug-in for each render, so neither settings nor a ringing tail carry over
    // from the one before. Apart from the preset, the options keep their defaults.
    Rendered renderPreset (const juce::File& bundle, const char* preset, const Audio& input, bool quiet)
    {
        Options options;
        options.preset = preset;
        auto plugin = loadPlugin (bundle, input.rate, options.blockSize);
        applySettings (*plugin, options);
        ProgressBar bar (juce::String ("  ") + preset, quiet);
        return renderToMemory (*plugin, input, RenderSettings {}, [&bar] (double fraction) { bar.show (fraction); });
    }

    void writeRender (const Rendered& rendered, const juce::File& wav)
    {
        PendingFile pending (wav);
        // The false selects 24-bit integer samples.
        writeWav (rendered.audio.samples, rendered.audio.rate, false, pending.file());
        pending.commit();
    }

    juce::String levelsLine (const Audio& audio)
    {
        return juce::String (audio.rate, 0) + " Hz, " + juce::String (audio.samples.getNumSamples() / audio.rate, 2) + " s, peak "
               + levelText (peakLevel (audio.samples));
    }

    std::optional<double> t30At500 (const Rendered& impulseResponse)
    {
        for (const auto& band : decayPerOctave (impulseResponse.audio.samples, impulseResponse.audio.rate))
            if (band.centre == 500.0)
                return band.t30;
        return std::nullopt;
    }

    DemoRow renderDemoPreset (const juce::File& folder, const juce::File& bundle, const char* preset, const Audio& source, bool quiet)
    {
        const auto stem = fileStem (preset);
        const auto rendered = renderPreset (bundle, preset, source, quiet);
        writeRender (rendered, folder.getChildFile (stem + ".wav"));
        writeReport ({ juce::String ("Demo through \"") + preset + "\"", levelsLine (rendered.audio), rendered.audio, rendered.info.inputLength, false },
                     folder.getChildFile (stem + ".png"));

        // The temporary impulse lives until this statement ends, which is long enough because the
        // render is complete by then. Its audio is not saved, only its picture.
        const auto response = renderPreset (bundle, preset, impulse (demoRate, 2), quiet);
        // The 1 is the input length in samples, that of the impulse.
        writeReport ({ juce::String ("Impulse response of \"") + preset + "\"", levelsLine (response.audio), response.audio, 1, true },
                     folder.getChildFile (stem + "-impulse.png"));

        return { preset, decibels (rendered.info.peak), t30At500 (response), rendered.info.tailSeconds() };
    }

    void printTable (const std::vector<DemoRow>& rows, const juce::File& folder)
    {
        std::printf ("\n%-18s %14s %14s %10s\n", "Preset", "Peak (dBFS)", "T30 500 Hz", "Tail");
        for (const auto& row : rows)
        {
            // Has to be a named variable: printf gets a pointer into this string.
            const auto t30 = row.t30At500 ? juce::String (*row.t30At500, 2) + " s" : juce::String ("--");
            std::printf ("%-18s %14.1f %14s %8.2f s\n", row.preset.toRawUTF8(), row.peakDb, t30.toRawUTF8(), row.tailSeconds);
        }
        std::printf ("\nListen to the .wav files and look at the .png pictures in %s\n", folder.getFullPathName().toRawUTF8());
    }
} // namespace

void runDemo (const juce::File& folder, const juce::File& pluginBundle, bool quiet)
{
    if (! folder.createDirectory())
        throw RenderError (Failure::output, ("cannot create the folder " + folder.getFullPathName()).toStdString());

    const auto source = makeDemoSource (demoRate);
    PendingFile dry (folder.getChildFile ("dry.wav"));
    writeWav (source.samples, source.rate, false, dry.file());
    dry.commit();
    // With the whole source passed as the input length, no part of this picture counts as tail.
    writeReport ({ "Demo source, dry", levelsLine (source), source, source.samples.getNumSamples(), false },
                 folder.getChildFile ("dry.png"));

    std::printf ("Rendering the demo into %s\n", folder.getFullPathName().toRawUTF8());
    std::vector<DemoRow> rows;
    for (const auto* preset : demoPresets)
        rows.push_back (renderDemoPreset (folder, pluginBundle, preset, source, quiet));
    printTable (rows, folder);
}
} // namespace render
