/*
 * Draws a padlock whose pose and colour follow the button's toggle state. Hovering brightens it
 * only while it is off; the locked colour stays the same under the mouse.
 */
#include "editor/Lock.h"

#include "editor/Palette.h"

namespace hyui
{
namespace
{
const juce::Colour lockedColour { 0xffffd27a };
} // namespace

Lock::Lock() : juce::Button ({}) {}

juce::Colour Lock::colourFor (bool isMouseOver) const
{
    if (getToggleState())
        return lockedColour;

    return isMouseOver ? palette::bright : withAlpha (palette::labelGrey, 191);
}

void Lock::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    const auto s = scale;
    const auto cx = getWidth() * 0.5f;
    const auto top = getHeight() * 0.5f - s;
    const auto locked = getToggleState();

    g.setColour (colourFor (isMouseOver));
    g.fillRoundedRectangle (cx - 6.0f * s, top, 12.0f * s, 9.0f * s, 2.0f * s);

    // The arc is the upper half of an ellipse centred on the body's top edge. Unlocked, its right
    // end sits 6.6 units from the middle, just past the body's edge at 6.
    const auto shackleX = locked ? cx : cx + 3.0f * s;
    juce::Path shackle;
    shackle.addCentredArc (shackleX, top, 3.6f * s, 3.6f * s * 1.15f, 0.0f,
                           -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
    g.strokePath (shackle, juce::PathStrokeType (1.8f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (palette::windowFill);
    g.fillEllipse (cx - 1.3f * s, top + 3.15f * s, 2.6f * s, 2.6f * s);
}
} // namespace hyui
