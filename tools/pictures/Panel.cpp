/*
 * Paints the front of the unit from back to front, in layout units drawn at two pixels each. The
 * plate comes first, then a brushing pass straight on the pixels, then the recesses, panels,
 * bottom strip, ears and edges, and last the vignette and grain. The brushing sits between two
 * drawing contexts so that it marks the plate and not the parts laid over it. One random generator
 * runs through the whole sequence, so adding, removing or reordering a random step changes the
 * texture of what follows.
 */
#include "Pictures.h"
#include "Texture.h"
#include "editor/Layout.h"

namespace layout = hyui::layout;

namespace pictures
{
namespace
{
// The brushing rectangle in paintPanel repeats this width in pixels (76 = 2 x 38), so the two must
// change together.
constexpr float earWidth = 38.0f;
const juce::Rectangle<float> window { 0.0f, 0.0f, layout::baseWidth, layout::baseHeight };
const juce::Rectangle<float> plate { earWidth, 0.0f, layout::baseWidth - 2 * earWidth, layout::baseHeight };
const juce::Rectangle<float> bottomStrip { earWidth, 512.0f, layout::baseWidth - 2 * earWidth, layout::baseHeight - 512.0f };

void fillVertical (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom)
{
    g.setGradientFill (juce::ColourGradient::vertical (top, area.getY(), bottom, area.getBottom()));
    g.fillRect (area);
}

void paintBluePlate (juce::Graphics& g, juce::Random& random)
{
    fillVertical (g, plate, juce::Colour (0xff2f5680), juce::Colour (0xff1f3c5e));

    // Dark diagonal areas across the plate, with soft edges.
    for (const auto& [start, width] : { std::pair { 120.0f, 150.0f }, std::pair { 520.0f, 90.0f }, std::pair { 760.0f, 210.0f } })
    {
        // The lower edge lies 420 units left of the upper one. The first band spans 120 to 270 at
        // the top and -300 to -150 at the bottom, hence the clip to the plate below.
        juce::Path band;
        band.startNewSubPath (start, 0.0f);
        band.lineTo (start + width, 0.0f);
        band.lineTo (start + width - 420.0f, layout::baseHeight);
        band.lineTo (start - 420.0f, layout::baseHeight);
        band.closeSubPath();

        // Both ends have y = 0, so the shade varies with x alone. For the first band it runs from
        // 90 to 270 and is at full strength between 135 and 225. The clear ends keep the RGB of
        // the middle, so the fade does not shift in hue.
        juce::ColourGradient shade (juce::Colour (0x00101c2c), start - 30.0f, 0.0f, juce::Colour (0x00101c2c), start + width, 0.0f, false);
        shade.addColour (0.25, juce::Colour (0x66101c2c));
        shade.addColour (0.75, juce::Colour (0x66101c2c));
        g.saveState();
        g.reduceClipRegion (plate.toNearestInt());
        g.setGradientFill (shade);
        g.fillPath (band);
        g.restoreState();
    }

    // Light falls from the upper left.
    juce::ColourGradient light (juce::Colours::white.withAlpha (0.10f), 150.0f, -80.0f,
                                juce::Colours::transparentWhite, 700.0f, 500.0f, true);
    // The light is radial, centred above the plate at (150, -80), and fades out about 799 units
    // away.
    g.setGradientFill (light);
    g.fillRect (plate);
    // These scratches go on before the brushing pass, which therefore runs over them too.
    texture::scratch (g, plate, 600, random);
}

void paintRecess (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    // The lower lip catches the light, the upper lip throws a shadow into the slot.
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    // Grown by 1.2 and moved down 0.9, this shape shows 2.1 units below the slot. The dark one
    // that follows shows 0.6 there and 1.8 above, so a light lip remains at the bottom. The slot's
    // own fill then hides the middle of both.
    g.fillRoundedRectangle (area.expanded (1.2f).translated (0.0f, 0.9f), corner + 1.2f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (area.expanded (1.2f).translated (0.0f, -0.6f), corner + 1.2f);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff07090c), area.getY(), juce::Colour (0xff181c22), area.getBottom()));
    g.fillRoundedRectangle (area, corner);

    // The inner shadow is 7 units deep, or 40 per cent of the height in a flat slot: the balance
    // track, 9 high, gets 3.6.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.7f), area.getY(),
                                                       juce::Colours::transparentBlack, area.getY() + juce::jmin (7.0f, area.getHeight() * 0.4f)));
    g.fillRoundedRectangle (area, corner);
}

void paintSlots (juce::Graphics& g)
{
    // The recesses take their places from the layout and are grown a little, so that a rim stays
    // visible around each control's area.
    paintRecess (g, layout::presetBox().expanded (3.0f, 2.0f), 5.0f);

    for (const auto& area : layout::slotButtons())
        paintRecess (g, area.expanded (2.5f), 5.5f);

    for (const auto& area : layout::programButtons())
        paintRecess (g, area.expanded (2.5f), 6.0f);

    for (const auto& area : layout::dualButtons())
        paintRecess (g, area.expanded (2.5f), 6.0f);

    const auto track = layout::balanceTrack();
    // The groove runs 5 units past both ends of the track, and a corner of half its height makes
    // the ends round.
    paintRecess (g, { track.x1 - 5.0f, track.cy - 4.5f, track.x2 - track.x1 + 10.0f, 9.0f }, 4.5f);
}

// The turn is in radians. Sizes follow from the radius, apart from the shadow's offset and the
// outline's width.
void paintScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float turn)
{
    const auto head = juce::Rectangle<float> (2 * radius, 2 * radius).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (head.translated (0.6f, 0.9f).expanded (0.6f));

    juce::ColourGradient metal (juce::Colour (0xffe3e6ea), head.getX(), head.getY(), juce::Colour (0xff5c6168), head.getRight(), head.getBottom(), false);
    g.setGradientFill (metal);
    g.fillEllipse (head);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawEllipse (head, 0.5f);

    const auto slot = juce::AffineTransform::rotation (turn, centre.x, centre.y);
    for (const auto angle : { 0.0f, juce::MathConstants<float>::halfPi })
    {
        juce::Path cross;
        cross.addRoundedRectangle (centre.x - radius * 0.7f, centre.y - radius * 0.13f, radius * 1.4f, radius * 0.26f, radius * 0.1f);
        g.setColour (juce::Colour (0xff2a2d32));
        // The bar's own angle is applied first and the shared turn second. Both pivot on the
        // screw's centre, so the two bars stay at right angles whatever the turn.
        g.fillPath (cross, juce::AffineTransform::rotation (angle, centre.x, centre.y).followedBy (slot));
    }
}

void paintScrewedPanel (juce::Graphics& g, juce::Rectangle<float> panel, juce::Colour stripeColour, juce::Random& random)
{
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The shadow is drawn before the body, which leaves it visible mainly below and to the right.
    g.fillRoundedRectangle (panel.translated (1.5f, 3.0f).expanded (1.5f), 6.0f);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff2a2e35), panel.getY(), juce::Colour (0xff181a1f), panel.getBottom()));
    g.fillRoundedRectangle (panel, 5.0f);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    // The highlight stops 5 units short of both sides, where the rounded corners begin.
    g.drawLine (panel.getX() + 5.0f, panel.getY() + 0.6f, panel.getRight() - 5.0f, panel.getY() + 0.6f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (panel, 5.0f, 0.8f);

    const juce::Rectangle<float> strip { panel.getX() + 22.0f, panel.getY() + 5.0f, panel.getWidth() - 44.0f, 28.0f };
    paintRecess (g, strip, 3.0f);

    for (int i = 0; i < 3; ++i)
    {
        // The stripes start 70, 54 and 38 units from the strip's right end and lean right towards
        // the top. The last one ends 19 units short of that end, and the opacity falls from 0.85
        // to 0.65 and 0.45.
        const auto x = strip.getRight() - 70.0f + static_cast<float> (i) * 16.0f;
        juce::Path stripe;
        stripe.addQuadrilateral (x + 10.0f, strip.getY() + 4.0f, x + 19.0f, strip.getY() + 4.0f,
                                 x + 9.0f, strip.getBottom() - 4.0f, x, strip.getBottom() - 4.0f);
        g.setColour (stripeColour.withAlpha (0.85f - 0.2f * static_cast<float> (i)));
        g.fillPath (stripe);
    }

    // Scratches cross the strip and stripes but not the screws, which are painted afterwards.
    texture::scratch (g, panel.reduced (4.0f), 45, random);

    const auto inset = 11.0f;
    // The upper screws sit 11 units in from both edges, the lower ones 7 in and 6 up. At a radius
    // of 4.2 an upper screw reaches 15.2 units in, clear of the strip that starts at 22. A random
    // turn of up to 3 radians covers every position of the cross, which repeats after a quarter
    // turn.
    for (const auto corner : { panel.getTopLeft() + juce::Point<float> (inset, inset), panel.getTopRight() + juce::Point<float> (-inset, inset),
                               panel.getBottomLeft() + juce::Point<float> (7.0f, -6.0f), panel.getBottomRight() + juce::Point<float> (-7.0f, -6.0f) })
        paintScrew (g, corner, 4.2f, random.nextFloat() * 3.0f);
}

void paintBottomStrip (juce::Graphics& g, juce::Random& random)
{
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The dark line covers y 509 to 513. The strip's fill from 512 hides its last unit, leaving 3
    // units of shadow on the plate.
    g.fillRect (bottomStrip.translated (0.0f, -3.0f).withHeight (4.0f));
    fillVertical (g, bottomStrip, juce::Colour (0xff1a1c21), juce::Colour (0xff0c0d10));
    g.setColour (juce::Colours::white.withAlpha (0.14f));
    g.drawLine (bottomStrip.getX(), bottomStrip.getY() + 0.5f, bottomStrip.getRight(), bottomStrip.getY() + 0.5f, 1.0f);
    texture::scratch (g, bottomStrip, 40, random);

    // The recess leaves out the first 60 units of the meter's area, and is 2 units wider at both
    // ends but 1 unit shallower above and below.
    for (const auto& meter : { layout::inputMeter(), layout::outputMeter() })
        paintRecess (g, meter.withTrimmedLeft (60.0f).expanded (2.0f, -1.0f), 4.0f);
}

void paintRackHole (juce::Graphics& g, juce::Point<float> centre)
{
    const auto hole = juce::Rectangle<float> (13.0f, 22.0f).withCentre (centre);
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    // Shifted down by 1, the light shape stays visible as a thin lip under the hole.
    g.fillRoundedRectangle (hole.translated (0.0f, 1.0f), 6.5f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff050506), hole.getY(), juce::Colour (0xff24262a), hole.getBottom()));
    g.fillRoundedRectangle (hole, 6.5f);
}

void paintEar (juce::Graphics& g, juce::Rectangle<float> ear)
{
    juce::ColourGradient metal (juce::Colour (0xffd8dbdf), ear.getX(), 0.0f, juce::Colour (0xff9a9fa6), ear.getRight(), 0.0f, false);
    metal.addColour (0.5, juce::Colour (0xffc4c8cd));
    g.setGradientFill (metal);
    g.fillRect (ear);
    // A translucent second layer adds top-to-bottom shading without hiding the metal's
    // left-to-right gradient.
    fillVertical (g, ear, juce::Colours::white.withAlpha (0.15f), juce::Colours::black.withAlpha (0.25f));

    // The heights mirror about y = 325: 62 pairs with 588 and 120 with 530.
    for (const auto y : { 62.0f, 120.0f, 530.0f, 588.0f })
        paintRackHole (g, { ear.getCentreX(), y });
}

void paintEars (juce::Graphics& g)
{
    paintEar (g, { 0.0f, 0.0f, earWidth, layout::baseHeight });
    paintEar (g, { layout::baseWidth - earWidth, 0.0f, earWidth, layout::baseHeight });

    // The gap between the ears and the plate.
    for (const auto x : { earWidth, layout::baseWidth - earWidth })
    {
        // The dark line straddles the seam by 1 unit on both sides, and the light line starts
        // where it ends.
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.fillRect (x - 1.0f, 0.0f, 2.0f, layout::baseHeight);
        g.setColour (juce::Colours::white.withAlpha (0.2f));
        g.fillRect (x + 1.0f, 0.0f, 0.6f, layout::baseHeight);
    }
}

void paintPlateEdges (juce::Graphics& g)
{
    // Painted after the ears but kept to the plate's width, so these lines do not run across them.
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    g.fillRect (plate.getX(), 0.0f, plate.getWidth(), 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (plate.getX(), layout::baseHeight - 1.5f, plate.getWidth(), 1.5f);
}
} // namespace

juce::Image paintPanel()
{
    // The fixed seed makes repeated runs paint the same texture.
    juce::Random random (1972);
    // An RGB image has no transparency, so the pixel passes treat the whole of it as opaque.
    juce::Image image (juce::Image::RGB, 2000, 1300, true);

    {
        // The inner scope ends this context before the brushing reads and writes the pixels
        // directly.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        paintBluePlate (g, random);
    }

    // This rectangle is in pixels, since the scale belongs to the drawing context: 2000 less two
    // ears of 76 leaves 1848.
    texture::brush (image, { 76, 0, 1848, 1300 }, 9.0f, random);

    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        paintSlots (g);
        paintScrewedPanel (g, layout::machinePanel(), juce::Colour (0xfff2a93b), random);
        paintScrewedPanel (g, layout::extrasPanel(), juce::Colour (0xff5cd0f8), random);
        paintBottomStrip (g, random);
        paintEars (g);
        paintPlateEdges (g);
        texture::vignette (g, window, 0.35f);
    }

    // Grain comes last so that it also lies over the vignette's smooth gradient.
    texture::grain (image, image.getBounds(), 5.0f, random);
    return image;
}
} // namespace pictures
