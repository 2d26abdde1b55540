#include "render/ParameterValues.h"

#include "render/Numbers.h"
#include "render/RenderError.h"

namespace render
{
namespace
{
    juce::String number (float value)
    {
        if (value == std::round (value))
            return juce::String (juce::roundToInt (value));
        return juce::String (value, 2).trimCharactersAtEnd ("0");
    }

    juce::String choicesText (const juce::StringArray& choices)
    {
        if (choices.size() <= 6)
            return choices.joinIntoString (", ");
        return choices[0] + ", " + choices[1] + " ... " + choices[choices.size() - 1];
    }

    std::optional<float> fromWord (const juce::RangedAudioParameter& parameter, const juce::String& text)
    {
        if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
            for (int i = 0; i < choice->choices.size(); ++i)
                if (choice->choices[i].equalsIgnoreCase (text.trim()))
                    return static_cast<float> (i);
        if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        {
            if (text.equalsIgnoreCase ("on") || text.equalsIgnoreCase ("true"))
                return 1.0f;
            if (text.equalsIgnoreCase ("off") || text.equalsIgnoreCase ("false"))
                return 0.0f;
        }
        return std::nullopt;
    }

    bool isStepped (const juce::RangedAudioParameter& parameter) { return parameter.getNormalisableRange().interval >= 1.0f; }
} // namespace

juce::String rangeText (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return "0 or 1";
    auto text = number (range.start) + " to " + number (range.end);
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        text << " (" << choicesText (choice->choices) << ")";
    return text;
}

float parseParameterValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto setting = parameter.paramID + "=" + text;
    auto fail = [&] (const juce::String& problem) {
        return RenderError (Failure::usage, (setting + ": " + problem + "; " + parameter.name + " takes " + rangeText (parameter)).toStdString());
    };

    if (const auto word = fromWord (parameter, text))
        return *word;
    const auto value = parseNumber (text);
    if (! value)
        throw fail ("not a number");

    const auto& range = parameter.getNormalisableRange();
    if (*value < range.start || *value > range.end)
        throw fail ("out of range");
    if (isStepped (parameter) && *value != std::round (*value))
        throw fail ("not a whole number");
    return static_cast<float> (*value);
}
} // namespace render
