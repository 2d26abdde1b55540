#include "processor/ParameterTexts.h"

#include "machine/Rates.h"
#include "machine/SharedTables.h"
#include "processor/ParameterIds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace halyard
{
namespace
{
    // Nearest whole number, halves to even; a value no host should send reads as 0.
    int nearestEven (float x) { return std::isfinite (x) ? static_cast<int> (std::nearbyint (x)) : 0; }

    juce::String formatted (const char* format, double value)
    {
        char text[64];
        std::snprintf (text, sizeof (text), format, value);
        return text;
    }
} // namespace

juce::String delayStepText (int step) { return juce::String (step * 5) + " ms"; }

juce::String phaseText (int step)
{
    const auto k = static_cast<size_t> (std::clamp (step, 0, 15));
    return formatted ("%.1f", phaseTable[k] / programTicksPerMs) + " ms";
}

juce::String mixText (float mix) { return juce::String (nearestEven (mixLawGain (mix) * 100.0f)) + " %"; }

juce::String percentText (float value) { return juce::String (nearestEven (value * 100.0f)) + " %"; }

juce::String balanceText (float balance)
{
    const auto second = nearestEven (std::clamp (balance, 0.0f, 1.0f) * 100.0f);
    return juce::String (100 - second) + " : " + juce::String (second);
}

juce::String preTimeText (float milliseconds)
{
    return formatted (milliseconds < 10.0f ? "%.1f" : "%.6g", milliseconds) + " ms";
}

juce::String frequencyText (float hertz)
{
    if (hertz < 1000.0f)
        return juce::String (nearestEven (hertz)) + " Hz";

    return formatted (hertz < 10000.0f ? "%.2f" : "%.1f", hertz / 1000.0f) + " kHz";
}

juce::String lowCutText (float hertz) { return hertz <= lowCutOffBelow ? juce::String ("Off") : frequencyText (hertz); }

juce::String highCutText (float hertz) { return hertz >= highCutOffAbove ? juce::String ("Off") : frequencyText (hertz); }
} // namespace halyard
