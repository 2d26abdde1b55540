/*
 * Paints the key in layers, back to front: well, face, LED, marker and text. The well and the LED
 * each hand back a smaller rectangle for what follows. Whether the key counts as lit is settled
 * once in paintButton and passed down, while the choice of text reads the toggle state itself.
 */
#include "editor/Pill.h"

#include "editor/Palette.h"
#include "editor/Text.h"

namespace hyui
{
namespace
{
// A tiny component would otherwise give negative sizes: at width 0 the outer rectangle asks for -1
// and gets 0.
juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
{
    return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
}

juce::Colour restingGrey (float k, int red, int green, int blue)
{
    // k scales the distance from 255: an amount of 191 gives channel 64 at rest, 84 at hover's 1 /
    // 1.12 and 42 at 1 / 0.9 when pressed. The largest amount, 226, then reaches 251, so a lift
    // much below -0.1 would take channels under 0.
    const auto channel = [k] (int amount) { return static_cast<juce::uint8> (255.0f - amount * k); };
    return juce::Colour (channel (red), channel (green), channel (blue));
}

void fillVertical (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour top, juce::Colour bottom)
{
    g.setGradientFill (juce::ColourGradient::vertical (top, area.getY(), bottom, area.getBottom()));
    g.fillRoundedRectangle (area, corner);
}

juce::Rectangle<float> circle (float x, float y, float diameter)
{
    return { x, y, diameter, diameter };
}
} // namespace

Pill::Pill() : juce::Button ({}) {}

void Pill::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const auto s = scale;
    const auto lit = getToggleState() && ! neverLit;
    auto outer = nonNegative (0.5f, 0.5f, static_cast<float> (getWidth() - 1), static_cast<float> (getHeight() - 1));

    if (inWell)
        outer = paintWell (g, outer);

    const auto face = outer.reduced (1.2f * s);

    if (lit)
        paintLitFace (g, outer, face);
    else
        paintUnlitFace (g, face, isMouseOver, isButtonDown);

    auto textArea = face;

    if (hasLed)
        textArea = paintLed (g, face, lit);

    if (markerShown)
        paintMarker (g, face);

    paintText (g, textArea, lit);
}

juce::Rectangle<float> Pill::paintWell (juce::Graphics& g, juce::Rectangle<float> outer) const
{
    const auto s = scale;
    g.setColour (withAlpha (palette::shadow, 140));
    g.fillRoundedRectangle (outer, 6.5f * s);

    const auto rim = nonNegative (0.5f + 0.4f * s, 0.5f + s, outer.getWidth() - 0.8f * s, outer.getHeight() - 0.8f * s);
    g.setColour (withAlpha (palette::white, 31));
    g.drawRoundedRectangle (rim, 6.5f * s, 0.8f * s);

    return outer.reduced (2.5f * s);
}

void Pill::paintLitFace (juce::Graphics& g, juce::Rectangle<float> outer, juce::Rectangle<float> face) const
{
    const auto s = scale;
    const auto r = 4.5f * s;

    // Drawn first and larger than the face, so only a rim of 1.2 s stays visible around it as a
    // glow.
    g.setColour (withAlpha (onColour, 89));
    g.fillRoundedRectangle (outer, r + 1.2f * s);

    // A channel of 100 runs from 151 at the top to 80 at the bottom.
    fillVertical (g, face, r, lighten (onColour, 0.6666667f), darken (onColour, 0.8f));

    g.setColour (withAlpha (palette::white, 115));
    g.drawLine (face.getX() + r, face.getY() + s, face.getRight() - r, face.getY() + s, s);

    g.setColour (darken (onColour, 0.58823526f));
    g.drawRoundedRectangle (face, r, s);
}

void Pill::paintUnlitFace (juce::Graphics& g, juce::Rectangle<float> face, bool isMouseOver, bool isButtonDown) const
{
    const auto s = scale;
    const auto r = 4.5f * s;
    // Pressed wins over hover, and a disabled key does not react to hover.
    const auto lift = isButtonDown ? -0.1f : (isMouseOver && isEnabled() ? 0.12f : 0.0f);
    const auto k = 1.0f / (1.0f + lift);

    fillVertical (g, face, r, restingGrey (k, 191, 188, 181), restingGrey (k, 226, 224, 220));

    g.setColour (withAlpha (palette::white, 31));
    g.drawLine (face.getX() + r, face.getY() + s, face.getRight() - r, face.getY() + s, s);

    g.setColour (withAlpha (palette::shadow, 191));
    g.drawRoundedRectangle (face, r, s);
}

juce::Rectangle<float> Pill::paintLed (juce::Graphics& g, juce::Rectangle<float> face, bool lit) const
{
    const auto s = scale;
    const auto d = 9.0f * s;
    // The LED is centred in a square at the left. For a face of 60 x 24 at scale 1 it starts 7.5
    // in, and the text gets 36 - 12 = 24, starting 24 in.
    const auto q = juce::jmin (face.getWidth(), face.getHeight());
    const auto led = circle (face.getX() + (q - d) / 2, face.getY() + (face.getHeight() - d) / 2, d);

    if (lit)
    {
        g.setColour (withAlpha (palette::white, 115));
        g.fillEllipse (led.expanded (3.0f * s));
        g.setColour (juce::Colour (0xfffffbf0));
        g.fillEllipse (led);
        g.setColour (lighten (onColour, 0.7692308f));
        g.drawEllipse (led, 1.4f * s);
    }
    else
    {
        g.setColour (juce::Colour (0xff0d0e10));
        g.fillEllipse (led);
        g.setColour (withAlpha (palette::white, 46));
        g.drawEllipse (led, s);
    }

    // On a face narrower than it is high nothing is left, and the trim is capped so that the width
    // stays at 0.
    const auto rest = face.getWidth() - q;
    return { face.getX() + q, face.getY(), rest - juce::jmin (rest, face.getHeight() / 2), face.getHeight() };
}

void Pill::paintMarker (juce::Graphics& g, juce::Rectangle<float> face) const
{
    const auto s = scale;
    const auto d = 9.0f * s;
    const auto h = face.getHeight();
    // Centred in a square of the face's height at the right edge; the text area is not narrowed
    // for it.
    const auto dot = circle (face.getRight() - h + (h - d) / 2, face.getY() + (h - d) / 2, d);

    g.setColour (withAlpha (markerColour, 115));
    g.fillEllipse (dot.expanded (3.0f * s));
    g.setColour (lighten (markerColour, 0.71428573f));
    g.fillEllipse (dot);
}

void Pill::paintText (juce::Graphics& g, juce::Rectangle<float> area, bool lit) const
{
    // Uses the toggle state rather than lit, so a neverLit key still switches to altText.
    const auto shown = getToggleState() && altText.isNotEmpty() ? altText : text;
    g.setFont (makeFont (fontSize * scale, Weight::bold, 0.04f));

    if (lit)
    {
        g.setColour (darken (onColour, 0.25f));
        g.drawText (shown, area, juce::Justification::centred, false);
        return;
    }

    const auto colour = isEnabled() ? juce::Colour (0xffe6eaef) : withAlpha (palette::dim, 191);
    drawShadowedText (g, shown, area, juce::Justification::centred, colour, scale);
}
} // namespace hyui
