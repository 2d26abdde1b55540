// Measures the built Velmora.vst3 and writes what the manual shows of it: the DECAY chart and its
// numbers, the impulse response of one preset of each program, and the manual's generated tables
// (the factory presets with their T30, the latency at each host rate).
//   make_manual DOCS_FOLDER [PATH/Velmora.vst3]

#include "DecayChart.h"
#include "ManualText.h"
#include "Measurements.h"
#include "PalettePng.h"

#include "render/PluginHost.h"
#include "render/RenderError.h"
#include "render/ReportPicture.h"

#include <iostream>

namespace
{
// One preset of each program, whose impulse response the manual shows.
const juce::StringArray picturedPresets { "Big Hall 4.5", "Stereo Delay", "Phase Soft", "Chorus Wide", "Echo Repeats", "Space Pad" };

// Ends the run with exit code 1 once main catches it, whereas a RenderError brings its own code.
struct Failure
{
    juce::String message;
};

void write (const juce::Image& picture, const juce::File& file)
{
    if (! manual::writePalettePng (picture, file))
        throw Failure { "cannot write " + file.getFullPathName() };
    std::cout << "wrote " << file.getFullPathName() << " (" << file.getSize() / 1024 << " KB)\n";
}

void write (const juce::String& text, const juce::File& file)
{
    // Writes UTF-8 without a byte order mark and with plain line feeds. The start marks are
    // searched for with a line feed at their end, so the manual must keep these to be filled again
    // on the next run.
    if (! file.replaceWithText (text, false, false, "\n"))
        throw Failure { "cannot write " + file.getFullPathName() };
    std::cout << "wrote " << file.getFullPathName() << "\n";
}

// Named after the programs and not the preset: a row with "Reverb" gives "ir-reverb.png". Two
// pictured presets with the same programs would overwrite each other's picture, so the list above
// must hold one for each.
juce::String pictureName (const manual::PresetRow& row) { return "ir-" + row.programs.toLowerCase() + ".png"; }

// The report picture of velmora-render --ir --report, at half its size.
void writeImpulsePicture (const manual::PresetRow& row, const render::Audio& response, const juce::File& folder)
{
    const render::ReportContent content { "Impulse response of \"" + row.name + "\" (" + row.programs + ")",
                                          "48 kHz, WET ONLY on, NOISE off; T30 at 500 Hz " + manual::secondsText (row.t30), response, 1, true };
    const auto full = render::paintReport (content);
    // Painted at full size and then scaled down; an odd width or height loses half a pixel to the
    // integer division.
    write (full.rescaled (full.getWidth() / 2, full.getHeight() / 2, juce::Graphics::highResamplingQuality), folder.getChildFile (pictureName (row)));
}

juce::String replacePart (const juce::String& document, const juce::String& name, const juce::String& content)
{
    // A manual without the marks stops the run, so a table cannot be dropped unnoticed.
    const auto replaced = manual::withGeneratedPart (document, name, content);
    if (! replaced)
        throw Failure { "the manual has no generated part \"" + name + "\"" };
    return *replaced;
}

// Writes the numbers, the chart and the impulse pictures as soon as they are measured, but
// manual.md last. Both tables are put into the text in memory first, so a failure in any
// measurement or a missing part leaves the manual on disk as it was.
void makeManual (const juce::File& docs, const juce::File& bundle)
{
    const auto pictures = docs.getChildFile ("pictures");
    pictures.createDirectory();

    const auto steps = manual::measureDecaySteps (bundle);
    write (manual::decayCsv (steps), pictures.getChildFile ("decay-t30.csv"));
    write (manual::paintDecayChart (steps), pictures.getChildFile ("decay-t30.png"));

    // The pictures are written from inside the measuring loop, so the responses need not be
    // collected. Capturing the folder by reference holds because the callback runs just during
    // this call.
    const auto rows = manual::measurePresets (bundle, picturedPresets, [&pictures] (const manual::PresetRow& row, const render::Audio& response)
                                              { writeImpulsePicture (row, response, pictures); });

    const auto manualFile = docs.getChildFile ("manual.md");
    // An unreadable file comes back as empty text, which has no marks, so replacePart then reports
    // the first part as missing.
    auto document = manualFile.loadFileAsString();
    document = replacePart (document, "presets", manual::presetTable (rows));
    document = replacePart (document, "latency", manual::latencyTable (manual::measureLatencies (bundle)));
    write (document, manualFile);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: make_manual DOCS_FOLDER [PATH/Velmora.vst3]\n";
        return 2;
    }
    // Stands outside the try block so that JUCE stays set up through the measuring and the
    // handling of errors.
    juce::ScopedJuceInitialiser_GUI framework;
    try
    {
        makeManual (juce::File (argv[1]), argc == 3 ? juce::File (argv[2]) : render::defaultPluginBundle());
        return 0;
    }
    catch (const render::RenderError& error)
    {
        std::cerr << "make_manual: " << error.what() << "\n";
        return error.exitCode();
    }
    catch (const Failure& failure)
    {
        std::cerr << "make_manual: " << failure.message << "\n";
        return 1;
    }
}
