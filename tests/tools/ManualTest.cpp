// The manual's tables and the DECAY chart's numbers were measured from the built plug-in by the
// manual target; the plug-in measured again must give them exactly.

#include "ManualText.h"
#include "Measurements.h"

#include <gtest/gtest.h>

namespace
{
const juce::File docs (VELMORA_DOCS);
const juce::File bundle (VELMORA_VST3_BUNDLE);
const char* const remedy = "The plug-in no longer measures as the manual says: run cmake --build build --target manual and commit docs/";

juce::String manualText() { return docs.getChildFile ("manual.md").loadFileAsString(); }

// A missing part comes back as a sentence naming it, so the comparison in the test fails with that
// name in its message instead of reading an empty optional.
std::string committedPart (const juce::String& name)
{
    const auto part = manual::generatedPart (manualText(), name);
    return part ? part->toStdString() : "(the manual has no generated part \"" + name.toStdString() + "\")";
}

TEST (Manual, DecayChartNumbersAreWhatTheBuildMeasures)
{
    const auto committed = docs.getChildFile ("pictures/decay-t30.csv").loadFileAsString();
    EXPECT_EQ (manual::decayCsv (manual::measureDecaySteps (bundle)).toStdString(), committed.toStdString()) << remedy;
}

TEST (Manual, PresetTableIsWhatTheBuildMeasures)
{
    EXPECT_EQ (manual::presetTable (manual::measurePresets (bundle)).toStdString(), committedPart ("presets")) << remedy;
}

TEST (Manual, LatencyTableIsWhatTheBuildReports)
{
    EXPECT_EQ (manual::latencyTable (manual::measureLatencies (bundle)).toStdString(), committedPart ("latency")) << remedy;
}

TEST (Manual, EveryPictureItShowsIsCommitted)
{
    const auto text = manualText();
    int pictures = 0;
    // Searching again from at + 1 steps past the match just handled, which is what lets the loop
    // end.
    for (auto at = text.indexOf ("](pictures/"); at >= 0; at = text.indexOf (at + 1, "](pictures/"))
    {
        // at + 2 skips the "](", so "](pictures/a.png)" gives "pictures/a.png", a path relative to
        // docs.
        const auto path = text.substring (at + 2, text.indexOfChar (at, ')'));
        EXPECT_TRUE (docs.getChildFile (path).existsAsFile()) << path << " is missing";
        ++pictures;
    }
    // If the manual's link style changed, the search would match nothing and the loop would check
    // nothing; the count turns that into a failure.
    EXPECT_GT (pictures, 0) << "the manual shows no pictures";
}
} // namespace
