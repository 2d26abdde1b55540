/*
 * Turns the text typed for a parameter into its real value, and words the ranges shown to the
 * user. Both sides use the parameter's own range, so the limits in an error message are the ones
 * the value was checked against. Switches and choices are picked out first, and everything else is
 * described by its range.
 */
#include "render/ParameterValues.h"

#include "processor/ParameterTexts.h"
#include "render/Numbers.h"
#include "render/RenderError.h"

namespace render
{
namespace
{
    // Whole values take the first branch and print without decimals, as 63 does. Others get two
    // decimals and lose trailing zeros: 0.5 becomes "0.50", then "0.5".
    juce::String number (float value)
    {
        if (value == std::round (value))
            return juce::String (juce::roundToInt (value));
        return juce::String (value, 2).trimCharactersAtEnd ("0");
    }

    // Up to six choices are listed in full; a longer list shows the first two and the last.
    juce::String choicesText (const juce::StringArray& choices)
    {
        if (choices.size() <= 6)
            return choices.joinIntoString (", ");
        return choices[0] + ", " + choices[1] + " ... " + choices[choices.size() - 1];
    }

    bool isSwitch (const juce::RangedAudioParameter& parameter) { return dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr; }

    const juce::AudioParameterChoice* asChoice (const juce::RangedAudioParameter& parameter)
    {
        return dynamic_cast<const juce::AudioParameterChoice*> (&parameter);
    }

    // A continuous parameter has an interval below 1, often 0, and so may take fractions.
    bool isStepped (const juce::RangedAudioParameter& parameter) { return parameter.getNormalisableRange().interval >= 1.0f; }

    // getText expects a position from 0 to 1, so the real value is converted first. 1024 is the
    // longest text allowed.
    juce::String shownAt (const juce::RangedAudioParameter& parameter, float value)
    {
        return parameter.getText (parameter.convertTo0to1 (value), 1024);
    }

    juce::String ownRange (const juce::RangedAudioParameter& parameter)
    {
        const auto& range = parameter.getNormalisableRange();
        return number (range.start) + " to " + number (range.end);
    }

    juce::String shownRange (const juce::RangedAudioParameter& parameter)
    {
        const auto& range = parameter.getNormalisableRange();
        return shownAt (parameter, range.start) + " to " + shownAt (parameter, range.end);
    }

} // namespace

juce::String rangeText (const juce::RangedAudioParameter& parameter)
{
    if (isSwitch (parameter))
        return "0 or 1 (off or on)";
    if (auto* choice = asChoice (parameter))
        return ownRange (parameter) + " (" + choicesText (choice->choices) + ")";
    return ownRange (parameter) + " (shown " + shownRange (parameter) + ")";
}

juce::String acceptedText (const juce::RangedAudioParameter& parameter)
{
    if (isSwitch (parameter))
        return "0 or 1, or off or on";
    if (auto* choice = asChoice (parameter))
        return ownRange (parameter) + ", or " + choicesText (choice->choices);
    return ownRange (parameter) + ", or " + shownRange (parameter);
}

float parseParameterValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto setting = parameter.paramID + "=" + text;
    // Returns the error instead of throwing it, so that the throw stands visibly at each check.
    auto fail = [&] (const juce::String& problem) {
        return RenderError (Failure::usage, (setting + ": " + problem + "; " + parameter.name + " takes " + rangeText (parameter)).toStdString());
    };

    // A plain number wins over a shown text, so "3" for a choice is index 3. "2.8 s" is not wholly
    // a number and goes to the text lookup.
    auto value = parseNumber (text);
    if (! value)
        value = halyard::valueFromShownText (parameter, text);
    if (! value)
        throw fail ("neither a number nor a text " + parameter.name + " shows");

    const auto& range = parameter.getNormalisableRange();
    if (*value < range.start || *value > range.end)
        throw fail ("out of range");
    // A fraction such as 2.5 is refused, not rounded to a neighbouring step.
    if (isStepped (parameter) && *value != std::round (*value))
        throw fail ("not a whole number");
    return static_cast<float> (*value);
}
} // namespace render
