/*
 * Loads the plug-in, sets it up and measures what comes out. The decay figures take one path:
 * options are built for a step or a preset, wetImpulseResponse renders them, and t30At500 picks
 * one band from the analysis. Latency needs no rendering, just a prepared plug-in. Each
 * measurement loads its own instance, so settings made for one are not left on the instance used
 * for the next.
 */
#include "Measurements.h"

#include "machine/SharedTables.h"
#include "render/Analysis.h"
#include "render/PluginHost.h"
#include "render/Renderer.h"
#include "render/Settings.h"
#include "state/FactoryPresets.h"

namespace manual
{
namespace
{
    // The options are a copy, so adding the two settings leaves the caller's untouched. They go
    // behind those already there.
    render::Audio wetImpulseResponse (const juce::File& bundle, render::Options options)
    {
        options.sets.insert (options.sets.end(), { { "wetonly", "on" }, { "noise", "off" } });
        auto plugin = render::loadPlugin (bundle, measuringRate, options.blockSize);
        render::applySettings (*plugin, options);
        return render::renderToMemory (*plugin, render::impulse (measuringRate, 2), render::RenderSettings {}, {}).audio;
    }

    std::optional<double> t30At500 (const render::Audio& response)
    {
        // The centre is compared exactly, so the band must be given as 500.0 and not as a computed
        // near value. The result is empty both when no band matches and when the band has no T30.
        for (const auto& band : render::decayPerOctave (response.samples, response.rate))
            if (band.centre == 500.0)
                return band.t30;
        return std::nullopt;
    }

    // Rounds to the nearest index and holds it within the six names: 2.6 picks index 3, and 7
    // picks index 5.
    juce::String programName (float value)
    {
        const auto name = halyard::programNames[static_cast<size_t> (juce::jlimit (0, 5, juce::roundToInt (value)))];
        return juce::String (name.data(), name.size());
    }

    // Programs as the panel shows them: "1 + 2" for both machines on the input, "1 → 2" for the
    // first into the second.
    juce::String programsOf (const halyard::PresetValueMap& values)
    {
        // A preset may leave out values; each then counts as the fallback given here, for instance
        // 3 for the second program.
        const auto value = [&values] (const char* id, float otherwise) { return values.count (id) > 0 ? values.at (id) : otherwise; };
        const auto first = programName (value ("program", 0.0f));
        if (value ("dual", 0.0f) < 0.5f)
            return first;
        const auto series = value ("routing", 0.0f) >= 0.5f;
        return first + (series ? juce::String::fromUTF8 (" \xe2\x86\x92 ") : " + ") + programName (value ("program2", 3.0f));
    }
} // namespace

std::vector<DecayStep> measureDecaySteps (const juce::File& bundle)
{
    std::vector<DecayStep> steps;
    for (size_t step = 0; step < halyard::decayNames.size(); ++step)
    {
        const juce::String label (halyard::decayNames[step].data(), halyard::decayNames[step].size());
        render::Options options;
        // The label serves both as the value to set and as the text in the row, so the two cannot
        // drift apart.
        options.sets = { { "program", "Reverb" }, { "time", label } };
        steps.push_back ({ static_cast<int> (step), label, t30At500 (wetImpulseResponse (bundle, options)) });
    }
    return steps;
}

std::vector<PresetRow> measurePresets (const juce::File& bundle, const juce::StringArray& keep,
                                       const std::function<void (const PresetRow&, const render::Audio&)>& kept)
{
    std::vector<PresetRow> rows;
    for (size_t i = 0; i < halyard::factoryPresets.size(); ++i)
    {
        const auto& preset = halyard::factoryPresets[i];
        render::Options options;
        options.preset = preset.name;
        const auto response = wetImpulseResponse (bundle, options);
        rows.push_back ({ static_cast<int> (i), preset.category, preset.name, programsOf (halyard::parseFactoryPreset (static_cast<int> (i))),
                          t30At500 (response) });
        // The row is passed by reference into a vector that still grows, so the callback must copy
        // whatever it wants to keep after it returns.
        if (keep.contains (preset.name) && kept)
            kept (rows.back(), response);
    }
    return rows;
}

std::vector<Latency> measureLatencies (const juce::File& bundle)
{
    std::vector<Latency> latencies;
    for (const auto rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        auto plugin = render::loadPlugin (bundle, rate, 512);
        // The plug-in is prepared at the rate before its latency is read, and each rate starts
        // from a fresh instance.
        render::prepareForRender (*plugin, 2, 2, rate, 512);
        latencies.push_back ({ rate, plugin->getLatencySamples() });
    }
    return latencies;
}
} // namespace manual
