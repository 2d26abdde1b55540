/*
 * Turns words into outlines, stretches them to fixed boxes and paints them as metal or flat colour
 * on transparent images. Text passes through textPath and then fitted, so the boxes set the final
 * size and the font height of 100 merely sets the working scale. Letter spacing does survive the
 * fitting, because it changes the outline's proportions. Both public painters return a new image
 * and share no state.
 */
#include "Pictures.h"

namespace pictures
{
namespace
{
juce::Path textPath (const juce::String& text, const juce::Font& font)
{
    // The baseline lies at y = 0, so most of the outline has negative y until fitted moves it into
    // its box.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

// Scales a path to fill an area, keeping its proportions, centred.
juce::Path fitted (juce::Path path, juce::Rectangle<float> area)
{
    path.applyTransform (path.getTransformToScaleToFit (area, true));
    return path;
}

// Polished metal letters: a bright-dark-bright band down the letters, a dark edge and a
// lit upper rim.
void paintMetalLetters (juce::Graphics& g, const juce::Path& letters, juce::Colour light, juce::Colour dark)
{
    const auto box = letters.getBounds();
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // Half of this 3-pixel stroke falls outside the outline. The fill below covers the inner half
    // and leaves a dark edge of 1.5 pixels.
    g.strokePath (letters, juce::PathStrokeType (3.0f));

    juce::ColourGradient metal (light, 0.0f, box.getY(), light.darker (0.1f), 0.0f, box.getBottom(), false);
    // The two close stops make a hard horizon: in letters 99 pixels tall, the drop from the half
    // mix to dark takes about 4 pixels.
    metal.addColour (0.48, light.interpolatedWith (dark, 0.5f));
    metal.addColour (0.52, dark);
    g.setGradientFill (metal);
    g.fillPath (letters);

    // The clip holds the shifted strokes inside the letters, and restoring the state frees later
    // drawing from it.
    g.saveState();
    g.reduceClipRegion (letters);
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    // Moved down 1.2, the stroke covers 0.4 to 2.0 pixels below a flat upper edge. Along a lower
    // edge it falls outside the letters and is clipped away.
    g.strokePath (letters, juce::PathStrokeType (1.6f), juce::AffineTransform::translation (0.0f, 1.2f));
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.strokePath (letters, juce::PathStrokeType (1.6f), juce::AffineTransform::translation (0.0f, -1.4f));
    g.restoreState();
}

void paintEmblem (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto centre = area.getCentre();
    // The radius comes from the width alone, so the area has to be square.
    const auto radius = area.getWidth() / 2;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffd27a), centre.x - radius, centre.y - radius,
                                             juce::Colour (0xffb8741c), centre.x + radius, centre.y + radius, false));
    // Centred 7 pixels in and 12 wide, the ring spans 1 to 13 pixels inside the area. Its gradient
    // stays set for the dot and arcs.
    g.drawEllipse (area.reduced (7.0f), 12.0f);

    // A reverb's tail: ever smaller arcs spreading to the right of a struck point.
    g.fillEllipse (juce::Rectangle<float> (26.0f, 26.0f).withCentre (centre.translated (-radius * 0.42f, 0.0f)));

    for (int i = 0; i < 4; ++i)
    {
        // The radii grow through 0.32, 0.52, 0.72 and 0.92 of the emblem's radius while the
        // strokes thin from 11 to 5.
        const auto r = radius * (0.32f + 0.2f * static_cast<float> (i));
        juce::Path arc;
        // Angles run clockwise from twelve o'clock, so this range faces right.
        arc.addCentredArc (centre.x - radius * 0.42f, centre.y, r, r, 0.0f, 0.6f, juce::MathConstants<float>::pi - 0.6f, true);
        g.strokePath (arc, juce::PathStrokeType (11.0f - 2.0f * static_cast<float> (i), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}
} // namespace

juce::Font letteringFont (float height)
{
    juce::Font font ("URW Gothic", "Demi", height);
    return font.getTypefaceName() == "URW Gothic" ? font : juce::Font (height, juce::Font::bold);
}

juce::Image paintName()
{
    juce::Image image (juce::Image::ARGB, 887, 115, true);
    juce::Graphics g (image);
    const auto letters = fitted (textPath ("VELMORA", letteringFont (100.0f).withExtraKerningFactor (0.28f)),
                                 image.getBounds().toFloat().reduced (6.0f, 8.0f));
    paintMetalLetters (g, letters, juce::Colour (0xfff7f8fa), juce::Colour (0xff9aa2ad));
    return image;
}

juce::Image paintLogo()
{
    juce::Image image (juce::Image::ARGB, 727, 253, true);
    juce::Graphics g (image);
    paintEmblem (g, { 8.0f, 16.0f, 221.0f, 221.0f });

    const auto maker = fitted (textPath ("TARNE", letteringFont (100.0f).withExtraKerningFactor (0.12f)), { 256.0f, 22.0f, 462.0f, 130.0f });
    paintMetalLetters (g, maker, juce::Colour (0xfff4f6f8), juce::Colour (0xffa7afb9));

    const auto audio = fitted (textPath ("AUDIO", letteringFont (100.0f).withExtraKerningFactor (0.9f)), { 260.0f, 170.0f, 454.0f, 62.0f });
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (audio, juce::PathStrokeType (2.5f));
    g.setColour (juce::Colour (0xfff2a93b));
    g.fillPath (audio);
    return image;
}
} // namespace pictures
