#include "editor/Text.h"

namespace hyui
{
namespace
{
juce::Colour shadowFor (juce::Colour colour)
{
    const auto alpha = juce::jlimit (0, 255, juce::roundToInt (0.6 * colour.getAlpha()));
    return juce::Colours::black.withAlpha (static_cast<juce::uint8> (alpha));
}
} // namespace

juce::Font makeFont (float height, Weight weight, float kerning)
{
    const auto style = weight == Weight::bold ? juce::Font::bold : juce::Font::plain;
    return juce::Font (height, style).withExtraKerningFactor (kerning);
}

void drawShadowedText (juce::Graphics& g,
                       const juce::String& text,
                       juce::Rectangle<float> area,
                       juce::Justification justification,
                       juce::Colour colour,
                       float scale)
{
    g.setColour (shadowFor (colour));
    g.drawText (text, area.translated (0.0f, 1.2f * scale), justification, false);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}
} // namespace hyui
