/*
 * Writes parameter values as the texts users see and reads typed texts back into values. Reading
 * rests on piecesOf, which cuts a text into numbers and words so that spacing, letter case and
 * trailing zeros do not matter. Stepped parameters are read by writing out the text of each step
 * and looking for one with equal pieces; continuous ones have their own parsers, chosen by
 * identifier. A text that does not fit gives an empty optional. The continuous parsers do not
 * limit their results to the parameter's range, so a caller can still see that a number lies
 * outside it.
 */
#include "processor/ParameterTexts.h"

#include "machine/Rates.h"
#include "machine/SharedTables.h"
#include "processor/ParameterIds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace halyard
{
namespace
{
    // Nearest whole number, halves to even; a value no host should send reads as 0.
    int nearestEven (float x) { return std::isfinite (x) ? static_cast<int> (std::nearbyint (x)) : 0; }

    // The format must take exactly one double. snprintf cuts anything beyond 63 characters.
    juce::String formatted (const char* format, double value)
    {
        char text[64];
        std::snprintf (text, sizeof (text), format, value);
        return text;
    }

    // A text cut into runs of digits (read as numbers) and runs of anything else, in lower case
    // and without spaces: "x 0.50" and "X0.5" both read as "x", 0.5.
    struct Piece
    {
        juce::String word;
        double number = 0.0;
        bool isNumber = false;

        bool operator== (const Piece& other) const
        {
            // Only the field in use is compared. Exact equality of the numbers works because both
            // were read from decimal text by the same function: "0.50" and "0.5" give the same
            // double.
            return isNumber == other.isNumber && (isNumber ? number == other.number : word == other.word);
        }
    };

    // A dot counts as the start of a number only if a digit follows, so ".5" is a number while a
    // lone dot belongs to a word. The index must lie inside the text.
    bool startsNumber (const std::string& text, size_t i)
    {
        const auto digit = [&] (size_t k) { return k < text.size() && std::isdigit (static_cast<unsigned char> (text[k])) != 0; };
        return digit (i) || (text[i] == '.' && digit (i + 1));
    }

    // "1.2 kHz" becomes the number 1.2 and the word "khz"; an empty or blank text gives no pieces.
    // A minus sign is an ordinary word character here, which is why quantityOf removes it first.
    std::vector<Piece> piecesOf (const juce::String& text)
    {
        const auto compact = text.toLowerCase().removeCharacters (" \t\r\n").toStdString();
        std::vector<Piece> pieces;
        for (size_t i = 0; i < compact.size();)
        {
            if (startsNumber (compact, i))
            {
                auto end = i;
                while (end < compact.size() && (std::isdigit (static_cast<unsigned char> (compact[end])) != 0 || compact[end] == '.'))
                    ++end;
                pieces.push_back ({ {}, std::strtod (compact.substr (i, end - i).c_str(), nullptr), true });
                i = end;
                continue;
            }
            // A word piece is opened only at the start or after a number, so neighbouring
            // characters gather in one piece and two words never follow each other.
            if (pieces.empty() || pieces.back().isNumber)
                pieces.push_back ({});
            pieces.back().word += juce::String::charToString (compact[i]);
            ++i;
        }
        return pieces;
    }

    // A number followed by a unit, as in "35 %" or "1.2 kHz"; a leading minus sign is kept.
    struct Quantity
    {
        double number;
        juce::String unit;
    };

    // Accepts a number alone or a number and one word. "-35 %" gives -35 and "%", while "% 35" and
    // "3 x 5" are refused.
    std::optional<Quantity> quantityOf (const juce::String& text)
    {
        auto rest = text.trim();
        const auto negative = rest.startsWithChar ('-');
        auto pieces = piecesOf (negative ? rest.substring (1) : rest);
        if (pieces.empty() || pieces.size() > 2 || ! pieces[0].isNumber || (pieces.size() == 2 && pieces[1].isNumber))
            return std::nullopt;
        return Quantity { negative ? -pieces[0].number : pieces[0].number, pieces.size() == 2 ? pieces[1].word : juce::String() };
    }

    // The unit must be given in lower case, since the typed text has been lowered. A number
    // without a unit is refused, because its empty unit does not match.
    std::optional<float> inUnit (const juce::String& text, const char* unit, double scale = 1.0)
    {
        if (const auto quantity = quantityOf (text); quantity && quantity->unit == unit)
            return static_cast<float> (quantity->number * scale);
        return std::nullopt;
    }

    std::optional<float> percentFromText (const juce::String& text) { return inUnit (text, "%", 0.01); }

    // The mix whose wet gain is the percentage: the mix law's segments read backwards. Past the
    // law's ends the mix lies past 0 or 1 by as much, so that it reads as out of range.
    std::optional<float> mixFromText (const juce::String& text)
    {
        const auto gain = percentFromText (text);
        if (! gain || *gain < mixLaw.front() || *gain > mixLaw.back())
            return gain;
        // Finds the segment that holds the gain. The bound on i keeps i + 1 inside the table, so a
        // gain equal to the last entry falls in the last segment.
        size_t i = 0;
        while (i + 2 < mixLaw.size() && *gain > mixLaw[i + 1])
            ++i;
        // The segment's index plus the fraction of the way through it, with each segment covering
        // a tenth of the mix. A gain halfway through segment 3 gives (3 + 0.5) / 10 = 0.35.
        return (static_cast<float> (i) + (*gain - mixLaw[i]) / (mixLaw[i + 1] - mixLaw[i])) / 10.0f;
    }

    std::optional<float> frequencyFromText (const juce::String& text)
    {
        if (const auto hertz = inUnit (text, "hz"))
            return hertz;
        return inUnit (text, "khz", 1000.0);
    }

    // "Off" stands for the end of the range where the filter is off; anything else is read as a
    // frequency.
    std::optional<float> cutFromText (const juce::String& text, float offValue)
    {
        if (text.trim().equalsIgnoreCase ("off"))
            return offValue;
        return frequencyFromText (text);
    }

    std::optional<float> millisecondsFromText (const juce::String& text)
    {
        if (const auto milliseconds = inUnit (text, "ms"))
            return milliseconds;
        return inUnit (text, "s", 1000.0);
    }

    // "30 : 70": the first machine's share, then the second's, which is the value.
    std::optional<float> balanceFromText (const juce::String& text)
    {
        const auto pieces = piecesOf (text);
        // The two shares must add up to exactly 100, so "30 : 70" gives 0.7 and "30 : 60" is
        // refused.
        if (pieces.size() != 3 || ! pieces[0].isNumber || pieces[1].word != ":" || ! pieces[2].isNumber
            || pieces[0].number + pieces[2].number != 100.0)
            return std::nullopt;
        return static_cast<float> (pieces[2].number / 100.0);
    }
} // namespace

// Steps are 5 ms apart: step 3 reads "15 ms".
juce::String delayStepText (int step) { return juce::String (step * 5) + " ms"; }

juce::String phaseText (int step)
{
    // Clamped because the step indexes the table.
    const auto k = static_cast<size_t> (std::clamp (step, 0, 15));
    return formatted ("%.1f", phaseTable[k] / programTicksPerMs) + " ms";
}

juce::String mixText (float mix) { return juce::String (nearestEven (mixLawGain (mix) * 100.0f)) + " %"; }

// Halves go to the even neighbour, so 0.125, which is 12.5 %, reads "12 %".
juce::String percentText (float value) { return juce::String (nearestEven (value * 100.0f)) + " %"; }

juce::String balanceText (float balance)
{
    // Only the second share is rounded and the first is what remains of 100, so the text passes
    // the sum test in balanceFromText.
    const auto second = nearestEven (std::clamp (balance, 0.0f, 1.0f) * 100.0f);
    return juce::String (100 - second) + " : " + juce::String (second);
}

juce::String preTimeText (float milliseconds)
{
    // One decimal below 10 ms; above that up to six significant digits without trailing zeros, so
    // 250 reads "250 ms" and 62.5 reads "62.5 ms".
    return formatted (milliseconds < 10.0f ? "%.1f" : "%.6g", milliseconds) + " ms";
}

juce::String frequencyText (float hertz)
{
    if (hertz < 1000.0f)
        return juce::String (nearestEven (hertz)) + " Hz";

    // Two decimals below 10 kHz and one from there on: 1234 Hz reads "1.23 kHz" and 12340 Hz reads
    // "12.3 kHz".
    return formatted (hertz < 10000.0f ? "%.2f" : "%.1f", hertz / 1000.0f) + " kHz";
}

juce::String lowCutText (float hertz) { return hertz <= lowCutOffBelow ? juce::String ("Off") : frequencyText (hertz); }

juce::String highCutText (float hertz) { return hertz >= highCutOffAbove ? juce::String ("Off") : frequencyText (hertz); }

// Covers the continuous parameters only; any other identifier gives an empty result. A continuous
// parameter added to the layout needs a branch here before its typed text can be read.
std::optional<float> extraValueFromText (std::string_view parameterId, const juce::String& text)
{
    if (parameterId == param::mix)
        return mixFromText (text);
    if (parameterId == param::duck || parameterId == param::width)
        return percentFromText (text);
    if (parameterId == param::lowcut)
        return cutFromText (text, 20.0f);
    if (parameterId == param::highcut)
        return cutFromText (text, 20000.0f);
    if (parameterId == param::preplus)
        return millisecondsFromText (text);
    if (parameterId == param::balance)
        return balanceFromText (text);
    return std::nullopt;
}

// Tries the steps in order, so if two share a text the lower one wins. A typed text has to match
// the whole shown text, unit included.
std::optional<int> stepFromText (int stepCount, const std::function<juce::String (int)>& textOfStep, const juce::String& typed)
{
    const auto wanted = piecesOf (typed);
    if (wanted.empty())
        return std::nullopt;
    for (int step = 0; step < stepCount; ++step)
        if (piecesOf (textOfStep (step)) == wanted)
            return step;
    return std::nullopt;
}
std::optional<float> valueFromShownText (const juce::RangedAudioParameter& parameter, const juce::String& typed)
{
    const auto& range = parameter.getNormalisableRange();
    // Tested before the interval, since a switch also has steps of 1 and would otherwise accept
    // only its own shown texts.
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        const auto word = typed.trim();
        if (word.equalsIgnoreCase ("on") || word.equalsIgnoreCase ("true"))
            return 1.0f;
        if (word.equalsIgnoreCase ("off") || word.equalsIgnoreCase ("false"))
            return 0.0f;
        return std::nullopt;
    }
    // Choices and whole numbers have an interval of 1, the continuous parameters 0.
    if (range.interval >= 1.0f)
    {
        // Both ends count, so a range from 0 to 15 in steps of 1 has 16 steps.
        const auto stepCount = juce::roundToInt ((range.end - range.start) / range.interval) + 1;
        const auto valueOfStep = [&range] (int step) { return range.start + static_cast<float> (step) * range.interval; };
        // The text comes from the parameter itself, so typing is matched against what the host
        // shows. It expects a value scaled to 0 to 1, hence the conversion.
        const auto textOfStep = [&] (int step) { return parameter.getText (parameter.convertTo0to1 (valueOfStep (step)), 1024); };
        const auto step = stepFromText (stepCount, textOfStep, typed);
        // The result is in the parameter's own units, as in the other branches, not scaled to 0 to
        // 1.
        return step ? std::optional<float> (valueOfStep (*step)) : std::nullopt;
    }
    return extraValueFromText (parameter.paramID.toStdString(), typed);
}
} // namespace halyard
