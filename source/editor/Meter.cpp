/*
 * Shows a level as a row of segments with a separate hold segment and, if wanted, a clip light.
 * setLevels() turns decibels into segment indices and stores them, and paint() draws from those
 * indices alone. The space to the right of the label is divided first, and what remains becomes
 * the bar.
 */
#include "editor/Meter.h"

#include "editor/Palette.h"
#include "editor/Text.h"

namespace hyui
{
namespace
{
const juce::Colour yellow { 0xffe8d23a };
const juce::Colour green { 0xff5ad65a };
const juce::Colour darkClipLight { 0xff3a1416 };
} // namespace

// Maps a level to its segment, or to -1 at or below floorDb. A level halfway up the range gives
// half of segments, rounded down; topDb itself would give one index too many, so the result is
// limited to the last segment.
int Meter::segmentFor (float db) const
{
    if (db <= floorDb)
        return -1;

    const auto index = static_cast<int> (std::floor ((db - floorDb) / (topDb - floorDb) * segments));
    return juce::jlimit (0, segments - 1, index);
}

// Compares segments and not decibels, so a change too small to move a segment causes no repaint.
// Returns true when a repaint was requested.
bool Meter::setLevels (float levelDb, float holdDb, bool clip)
{
    const auto newLit = segmentFor (levelDb);
    const auto newHold = segmentFor (holdDb);

    if (newLit == lit && newHold == hold && clip == clipOn)
        return false;

    lit = newLit;
    hold = newHold;
    clipOn = clip;
    repaint();
    return true;
}

// Judges a segment by the level at its upper edge. An edge exactly 3 dB below topDb is still
// yellow, and one exactly 9 dB below is green.
juce::Colour Meter::segmentColour (int index) const
{
    const auto value = floorDb + (topDb - floorDb) * static_cast<float> (index + 1) / segments;

    if (value > topDb - 3.0f)
        return palette::clipRed;

    return value > topDb - 9.0f ? yellow : green;
}

void Meter::paint (juce::Graphics& g)
{
    const auto s = scale;
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto labelWidth = juce::jmin (w, 64.0f * s);

    g.setFont (makeFont (12.0f * s, Weight::bold, 0.08f));
    drawShadowedText (g, label, { 0.0f, 0.0f, labelWidth, h }, juce::Justification::centredLeft, palette::labelGrey, s);

    const auto rest = w - labelWidth;
    // Both cases leave the same bar width, so meters with and without the light line up: a meter
    // 302 wide at scale 1 keeps 302 - 64 - 54 = 184.
    const auto barWidth = hasClipLight ? paintClipLight (g, labelWidth, rest) : rest - juce::jmin (rest, 54.0f * s);
    paintBar (g, labelWidth, barWidth);
}

float Meter::paintClipLight (juce::Graphics& g, float x0, float rest) const
{
    const auto s = scale;
    const auto h = static_cast<float> (getHeight());
    const auto zone = juce::jmin (rest, 46.0f * s);
    const auto xc = x0 + rest - zone;
    const auto ledZone = juce::jmin (zone, 16.0f * s);
    const juce::Rectangle<float> led { xc + (ledZone - 10.0f * s) / 2, (h - 10.0f * s) / 2, 10.0f * s, 10.0f * s };

    g.setColour (clipOn ? palette::clipRed : darkClipLight);
    g.fillEllipse (led);

    if (clipOn)
    {
        g.setColour (withAlpha (palette::clipRed, 89));
        g.fillEllipse (led.expanded (3.0f * s));
    }

    g.setColour (withAlpha (palette::shadow, 153));
    g.drawEllipse (led, s);

    g.setFont (makeFont (11.5f * s, Weight::bold, 0.06f));
    drawShadowedText (g, "CLIP", { xc + ledZone, 0.0f, zone - ledZone, h }, juce::Justification::centredLeft,
                      clipOn ? palette::clipRed : withAlpha (palette::labelGrey, 178), s);

    // The caller uses this as the bar's width: the light's zone of 46 and a gap of 8 add up to the
    // 54 reserved without a light.
    return (rest - zone) - juce::jmin (rest - zone, 8.0f * s);
}

void Meter::paintBar (juce::Graphics& g, float x0, float barWidth) const
{
    const auto s = scale;
    const auto t = 14.0f * s;
    const auto u = 2.0f * s;
    const auto v = (barWidth - 23.0f * u) / segments;
    const auto y = getHeight() / 2.0f - t / 2;

    g.setColour (withAlpha (palette::shadow, 140));
    g.fillRoundedRectangle (x0 - u, y - u, barWidth + 4.0f * s, t + 4.0f * s, 2.5f * s);

    for (int i = 0; i < segments; ++i)
    {
        // An index of -1 matches nothing here, so a level or hold at the floor leaves its segments
        // dim.
        const auto shown = i <= lit || i == hold;
        g.setColour (shown ? segmentColour (i) : withAlpha (segmentColour (i), 41));
        g.fillRoundedRectangle (x0 + static_cast<float> (i) * (v + u), y, v, t, 1.2f * s);
    }
}
} // namespace hyui
