/*
 * Makes the editor's fonts and draws single lines of text over a drop shadow. Text is laid out as
 * glyphs in whatever font the graphics context holds, so the caller sets the font before drawing.
 * Shadow and text go through the same layout, which keeps them aligned.
 */
#include "editor/Text.h"

namespace hyui
{
namespace
{
juce::Colour shadowFor (juce::Colour colour)
{
    // The shadow fades with the text: alpha 255 gives 153, alpha 100 gives 60.
    const auto alpha = juce::jlimit (0, 255, juce::roundToInt (0.6 * colour.getAlpha()));
    return juce::Colours::black.withAlpha (static_cast<juce::uint8> (alpha));
}

// The whole line, placed by the justification; a line wider than the area overhangs it
// rather than losing its last characters.
void drawWholeLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (g.getCurrentFont(), text, 0.0f, 0.0f);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification);
    glyphs.draw (g);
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
    // Shadow first, so that the text covers it; the context keeps `colour` afterwards.
    g.setColour (shadowFor (colour));
    drawWholeLine (g, text, area.translated (0.0f, 1.2f * scale), justification);
    g.setColour (colour);
    drawWholeLine (g, text, area, justification);
}
} // namespace hyui
