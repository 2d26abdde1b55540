#pragma once

#include <juce_graphics/juce_graphics.h>

namespace hyui
{
enum class Weight
{
    plain,
    bold
};

// The editor's one typeface: the default sans-serif at the given height (already scaled).
juce::Font makeFont (float height, Weight weight = Weight::bold, float kerning = 0.0f);

// Draws text in the current font with a drop shadow 1.2 * scale below it. Never shortens
// the text with an ellipsis.
void drawShadowedText (juce::Graphics& g,
                       const juce::String& text,
                       juce::Rectangle<float> area,
                       juce::Justification justification,
                       juce::Colour colour,
                       float scale);
} // namespace hyui
