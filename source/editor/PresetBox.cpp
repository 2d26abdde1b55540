/*
 * Draws the name between two arrows and turns mouse releases into steps or the menu. Painting and
 * hit testing both set aside a square of the box's height at each end, so the two have to change
 * together.
 */
#include "editor/PresetBox.h"

#include "editor/Palette.h"
#include "editor/Text.h"

namespace hyui
{
namespace
{
juce::Path triangle (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    juce::Path path;
    path.addTriangle (a, b, c);
    return path;
}

void call (const std::function<void (int)>& callback, int step)
{
    if (callback)
        callback (step);
}
} // namespace

void PresetBox::paint (juce::Graphics& g)
{
    const auto s = scale;
    const auto w = static_cast<float> (juce::jmax (getWidth() - 1, 0));
    const auto h = static_cast<float> (juce::jmax (getHeight() - 1, 0));
    const auto cy = h * 0.5f + 0.5f;
    const auto f = 6.0f * s;

    const auto left = h * 0.6f + 0.5f;
    paintArrow (g, triangle ({ left + 0.6f * f, cy - f }, { left + 0.6f * f, cy + f }, { left - 0.7f * f, cy }));

    const auto right = w + 0.5f - h * 0.6f;
    paintArrow (g, triangle ({ right - 0.6f * f, cy - f }, { right - 0.6f * f, cy + f }, { right + 0.7f * f, cy }));

    const auto text = modified ? name + " *" : name;
    g.setFont (makeFont (16.0f * s));
    drawShadowedText (g, text, { 0.5f + h, 0.5f, juce::jmax (w - 2 * h, 0.0f), h }, juce::Justification::centred,
                      palette::bright, s);
}

void PresetBox::paintArrow (juce::Graphics& g, const juce::Path& arrow) const
{
    g.setColour (withAlpha (palette::shadow, 128));
    // The shadow goes first so that the arrow covers all but its lower edge.
    g.fillPath (arrow, juce::AffineTransform::translation (0.0f, 1.2f * scale));
    g.setColour (palette::labelGrey);
    g.fillPath (arrow);
}

void PresetBox::mouseUp (const juce::MouseEvent& event)
{
    const auto x = event.getPosition().x;
    const auto y = event.getPosition().y;
    const auto w = getWidth();
    const auto h = getHeight();

    // The component that took the press also gets the release, so dragging off before letting go
    // cancels the click.
    if (x < 0 || x >= w || y < 0 || y >= h)
        return;

    // In a box of 200 x 30, x below 30 steps back and x above 170 steps on; if the two zones
    // overlap, the left one wins.
    if (x < h)
        call (onStep, -1);
    else if (x > w - h)
        call (onStep, +1);
    else if (onOpenMenu)
        onOpenMenu();
}
} // namespace hyui
