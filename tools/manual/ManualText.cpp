/*
 * Turns measurements into CSV and Markdown text, and finds or replaces marked parts of a document.
 * Reading and replacing a part both go through boundsOf, so they agree on where its content starts
 * and ends. The functions work on strings alone and leave reading and writing files to the caller.
 */
#include "ManualText.h"

namespace manual
{
namespace
{
    // The line break belongs to the mark, so the content starts on the line below it and a
    // replacement keeps that break.
    juce::String startMark (const juce::String& name) { return "<!-- generated: " + name + " -->\n"; }
    juce::String endMark (const juce::String& name) { return "<!-- end of generated: " + name + " -->"; }

    struct PartBounds
    {
        int contentStart, contentEnd;
    };

    std::optional<PartBounds> boundsOf (const juce::String& document, const juce::String& name)
    {
        const auto start = document.indexOf (startMark (name));
        if (start < 0)
            return std::nullopt;
        const auto contentStart = start + startMark (name).length();
        // The search for the end begins behind the start mark, so an end mark further up is passed
        // over. A part with one of its marks absent counts as not there.
        const auto end = document.indexOf (contentStart, endMark (name));
        if (end < 0)
            return std::nullopt;
        return PartBounds { contentStart, end };
    }

    // Whole kilohertz lose their decimals: 48000 gives "48 kHz", 44100 gives "44.1 kHz".
    juce::String rateText (double rate)
    {
        const auto kilohertz = rate / 1000.0;
        return (kilohertz == std::floor (kilohertz) ? juce::String (static_cast<int> (kilohertz)) : juce::String (kilohertz, 1)) + " kHz";
    }
} // namespace

juce::String secondsText (const std::optional<double>& seconds)
{
    // The bytes are an en dash in UTF-8; they need fromUTF8 because a plain char literal is taken
    // as ASCII.
    return seconds ? juce::String (*seconds, 2) + " s" : juce::String::fromUTF8 ("\xe2\x80\x93");
}

juce::String decayCsv (const std::vector<DecayStep>& steps)
{
    juce::String csv ("step,label,t30_500hz_s\n");
    for (const auto& step : steps)
        csv << step.step << "," << step.label << "," << (step.t30 ? juce::String (*step.t30, 2) : juce::String()) << "\n";
    return csv;
}

juce::String presetTable (const std::vector<PresetRow>& rows)
{
    juce::String table ("| Preset | Category | Program(s) | T30 at 500 Hz |\n|---|---|---|---:|\n");
    for (const auto& row : rows)
        table << "| " << row.name << " | " << (row.category.isEmpty() ? juce::String::fromUTF8 ("\xe2\x80\x93") : row.category) << " | "
              << row.programs << " | " << secondsText (row.t30) << " |\n";
    return table;
}

juce::String latencyTable (const std::vector<Latency>& latencies)
{
    juce::String table ("| Host rate | Latency |\n|---:|---:|\n");
    // Samples become milliseconds at the row's own rate: 480 samples at 48000 would read 10.00 ms.
    for (const auto& latency : latencies)
        table << "| " << rateText (latency.rate) << " | " << latency.samples << " samples ("
              << juce::String (latency.samples * 1000.0 / latency.rate, 2) << " ms) |\n";
    return table;
}

std::optional<juce::String> generatedPart (const juce::String& document, const juce::String& name)
{
    const auto bounds = boundsOf (document, name);
    if (! bounds)
        return std::nullopt;
    return document.substring (bounds->contentStart, bounds->contentEnd);
}

std::optional<juce::String> withGeneratedPart (const juce::String& document, const juce::String& name, const juce::String& content)
{
    const auto bounds = boundsOf (document, name);
    if (! bounds)
        return std::nullopt;
    // Both marks stay in place, so the result can be filled again. No line break is added, so
    // content must end with one to keep the end mark on its own line.
    return document.substring (0, bounds->contentStart) + content + document.substring (bounds->contentEnd);
}
} // namespace manual
