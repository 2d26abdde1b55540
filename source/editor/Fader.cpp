/*
 * Draws a horizontal slider as two coloured tracks that meet under a round thumb. The constructor
 * sets up the slider without a text box, and its value appears in a pop-up instead. On each paint
 * the tracks go first and the thumb last, so the thumb covers the joint; both take their positions
 * from the slider's own value mapping.
 */
#include "editor/Fader.h"

#include "editor/Palette.h"

namespace hyui
{
Fader::Fader()
{
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The window that owns the fader parents the pop-up to itself.
    setPopupDisplayEnabled (true, true, nullptr, 2000);
}

void Fader::paint (juce::Graphics& g)
{
    const auto cy = getHeight() * 0.5f;
    // A disabled fader fades its tracks and the thumb's face to 40 %.
    const auto e = isEnabled() ? 1.0f : 0.4f;
    paintTracks (g, cy, e);
    paintThumb (g, cy, e);
}

void Fader::paintTracks (juce::Graphics& g, float cy, float e) const
{
    const auto s = scale;
    const auto x0 = getPositionOfValue (getMinimum());
    const auto x1 = getPositionOfValue (getMaximum());
    const auto xv = getPositionOfValue (getValue());

    // The jmax keeps the gradient's end points at least one pixel apart when the thumb is at the
    // left end, where xv equals x0.
    g.setGradientFill (juce::ColourGradient (fade (lighten (leftColour, 0.8f), e), x0, cy,
                                             fade (leftColour, e), juce::jmax (x0 + 1.0f, xv), cy, false));
    // The bar is 5 units high and centred on cy; the width is clamped so that it can't turn
    // negative.
    g.fillRoundedRectangle (x0, cy - 2.5f * s, juce::jmax (xv - x0, 0.0f), 5.0f * s, 2.5f * s);

    g.setGradientFill (juce::ColourGradient (fade (rightColour, e), xv, cy,
                                             fade (darken (rightColour, 0.8333333f), e), juce::jmax (xv + 1.0f, x1), cy, false));
    g.fillRoundedRectangle (xv, cy - 2.5f * s, juce::jmax (x1 - xv, 0.0f), 5.0f * s, 2.5f * s);
}

void Fader::paintThumb (juce::Graphics& g, float cy, float e) const
{
    const auto s = scale;
    const auto a = 10.0f * s;
    const auto xv = getPositionOfValue (getValue());
    const juce::Rectangle<float> body { xv - a, cy - a, 2 * a, 2 * a };

    g.setColour (withAlpha (palette::shadow, 128));
    g.fillEllipse (body.translated (0.0f, 2.0f * s));

    const auto alpha = juce::roundToInt (255.0f * e);
    // A radial gradient whose bright centre sits up and to the left of the middle, so the thumb
    // looks lit from there.
    g.setGradientFill (juce::ColourGradient (withAlpha (juce::Colour (0xfff8f9fa), alpha), xv - 0.35f * a, cy - 0.45f * a,
                                             withAlpha (juce::Colour (0xff7d8188), alpha), xv + 0.7f * a, cy + a, true));
    g.fillEllipse (body);

    g.setColour (juce::Colour (0xff2b2d31));
    g.drawEllipse (body, s);

    g.setColour (juce::Colour (0x805d6168));
    g.drawEllipse (body.withSizeKeepingCentre (0.84f * a, 0.84f * a), 0.8f * s);
}
} // namespace hyui
