/*
 * Paints a knob cap and its shadow as two separate pictures with transparent surroundings. The cap
 * is built in layers that share one pivot and two radii: the faceted skirt, the leather on the
 * top, the light over it and last the pointer. The leather is set pixel by pixel and blends with
 * the skirt already there, so the order of the layers matters. The shadow is computed from
 * distances alone and uses its own centre and radius.
 */
#include "Pictures.h"

namespace pictures
{
namespace
{
// In pixels of the 608 by 608 picture. With a cap radius of 268.5 the cap reaches from about 35 to
// 572 across and from 42 to 579 down, so it stays inside; a larger picture or cap needs a new
// pivot.
const juce::Point<float> pivot { 303.9f, 310.5f };
constexpr float capRadius = 537.0f / 2;
constexpr float topRadius = 0.74f * capRadius;
constexpr int facets = 24;
// Light comes from the upper left: the angle of that direction, clockwise from 12 o'clock.
constexpr float lightAngle = -0.8f;

// Turns an angle, clockwise from 12 o'clock, into a pixel position. Sine goes to x and the cosine
// is subtracted from y because y grows downwards: angle 0 lies straight above the pivot, a quarter
// turn straight to its right.
juce::Point<float> pointAt (float angle, float radius)
{
    return { pivot.x + std::sin (angle) * radius, pivot.y - std::cos (angle) * radius };
}

void paintSkirt (juce::Graphics& g)
{
    const auto step = juce::MathConstants<float>::twoPi / facets;

    // An opaque base, so that the seams between facets never let the background through.
    g.setColour (juce::Colour (0xff0c0c0d));
    g.fillEllipse (juce::Rectangle<float> (2 * capRadius, 2 * capRadius).withCentre (pivot));

    for (int i = 0; i < facets; ++i)
    {
        const auto from = static_cast<float> (i) * step;
        // Taken at the middle of the facet: 1 when it looks towards the light, 0 when it looks
        // away.
        const auto facing = 0.5f + 0.5f * std::cos (from + step / 2 - lightAngle);
        // The cube keeps the brightness to the few facets near the light: facing 1 gives a grey of
        // 84, facing 0.5 just under 23, facing 0 gives 14.
        const auto grey = juce::Colour::greyLevel ((14.0f + 70.0f * facing * facing * facing) / 255.0f);

        juce::Path facet;
        facet.addQuadrilateral (pointAt (from, topRadius).x, pointAt (from, topRadius).y,
                                pointAt (from, capRadius).x, pointAt (from, capRadius).y,
                                pointAt (from + step, capRadius).x, pointAt (from + step, capRadius).y,
                                pointAt (from + step, topRadius).x, pointAt (from + step, topRadius).y);
        // The gradient runs outwards along the middle of the facet, lighter at the top edge and
        // darker at the rim.
        g.setGradientFill (juce::ColourGradient (grey.brighter (0.15f), pointAt (from + step / 2, topRadius).x, pointAt (from + step / 2, topRadius).y,
                                                 grey.darker (0.5f), pointAt (from + step / 2, capRadius).x, pointAt (from + step / 2, capRadius).y, false));
        g.fillPath (facet);

        g.setColour (juce::Colours::white.withAlpha (0.05f + 0.12f * facing));
        g.drawLine ({ pointAt (from, topRadius), pointAt (from, capRadius) }, 1.2f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.8f));
    // Drawn one pixel inside the edge, so that the two-pixel stroke ends at the cap's radius and
    // does not widen it.
    g.drawEllipse (juce::Rectangle<float> (2 * capRadius, 2 * capRadius).withCentre (pivot).reduced (1.0f), 2.0f);
}

// Rises from 0 at edge0 to 1 at edge1, flat at both ends: a quarter of the way gives about 0.16,
// halfway gives 0.5. The edges must differ, as their distance is the divisor.
float smoothstep (float edge0, float edge1, float x)
{
    const auto t = juce::jlimit (0.0f, 1.0f, (x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// Leather grain: cells with soft creases between them, from the two nearest random points.
void paintLeather (juce::Image& image)
{
    constexpr int cell = 11;
    // One random point per cell of 11 pixels. A width of 608 gives 57 cells a side, which leaves a
    // neighbour to the right of the last pixel's cell. The count comes from the width and serves
    // for the rows too, which suits the square picture.
    const auto cells = image.getWidth() / cell + 2;
    // A fixed seed, so the grain comes out the same on every run.
    juce::Random random (537);
    std::vector<juce::Point<float>> seeds;
    std::vector<float> shades;

    for (int i = 0; i < cells * cells; ++i)
    {
        seeds.push_back ({ random.nextFloat() * cell, random.nextFloat() * cell });
        shades.push_back (random.nextFloat());
    }

    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto distance = juce::Point<float> (static_cast<float> (x), static_cast<float> (y)).getDistanceFrom (pivot);

            if (distance > topRadius)
                continue;

            auto nearest = 1.0e9f, second = 1.0e9f, shade = 0.0f;
            const auto cx = x / cell, cy = y / cell;

            // Looks just at the pixel's own cell and its eight neighbours, which keeps the work
            // per pixel small whatever the size of the picture. At the left and upper edges some
            // of these lie outside the grid and are skipped.
            for (int j = cy - 1; j <= cy + 1; ++j)
                for (int i = cx - 1; i <= cx + 1; ++i)
                {
                    if (i < 0 || j < 0 || i >= cells || j >= cells)
                        continue;

                    const auto index = static_cast<size_t> (j * cells + i);
                    const auto seed = seeds[index] + juce::Point<float> (static_cast<float> (i * cell), static_cast<float> (j * cell));
                    const auto d = seed.getDistanceFrom ({ static_cast<float> (x), static_cast<float> (y) });

                    if (d < nearest)
                    {
                        // The former nearest point becomes the second before it is replaced; the
                        // crease below depends on both distances.
                        second = nearest;
                        nearest = d;
                        shade = shades[index];
                    }
                    else if (d < second)
                    {
                        second = d;
                    }
                }

            // Where two cells meet, both points are equally far, the difference is 0 and the
            // crease is darkest; from a difference of 2.5 pixels on it is gone.
            const auto crease = smoothstep (0.0f, 2.5f, second - nearest);
            const auto bump = 1.0f - nearest / (cell * 0.9f);
            // The grey stays between 10 and 32: a base of 10, up to 14 from the cell and its own
            // shade, and up to 8 for the raised middle near the point.
            const auto level = 10.0f + 14.0f * crease * (0.6f + 0.4f * shade) + 8.0f * juce::jmax (0.0f, bump);
            // Over the last 1.5 pixels the leather gives way to the skirt beneath, which smooths
            // the edge that setting single pixels would leave jagged.
            const auto rim = smoothstep (topRadius - 1.5f, topRadius, distance);
            const auto old = data.getPixelColour (x, y);
            data.setPixelColour (x, y, juce::Colour::greyLevel (level / 255.0f).interpolatedWith (old, rim));
        }
    }
}

void paintTopLight (juce::Graphics& g)
{
    const auto top = juce::Rectangle<float> (2 * topRadius, 2 * topRadius).withCentre (pivot);
    // The sheen is centred just over half way out towards the light and fades to nothing below the
    // pivot.
    const auto lit = pointAt (lightAngle, topRadius * 0.55f);
    juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.16f), lit.x, lit.y,
                                juce::Colours::transparentWhite, pivot.x, pivot.y + topRadius * 0.3f, true);
    g.setGradientFill (sheen);
    g.fillEllipse (top);

    // The step from the top down to the facets: lit on the upper left, dark on the lower right.
    const auto from = pointAt (lightAngle, topRadius), to = pointAt (lightAngle + juce::MathConstants<float>::pi, topRadius);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.45f), from.x, from.y, juce::Colours::black.withAlpha (0.7f), to.x, to.y, false));
    g.drawEllipse (top, 3.0f);
}

void paintPointer (juce::Graphics& g)
{
    // Starts about 59 pixels above the pivot and ends about 264 above it, so it runs over the edge
    // of the top and down the skirt, just short of the rim.
    const juce::Line<float> line { pointAt (0.0f, 0.22f * capRadius), pointAt (0.0f, 0.985f * capRadius) };
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    // The dark line is 24 wide and the pointer over it 15, which leaves a dark border of 4.5
    // pixels on either side.
    g.drawLine (line, 24.0f);
    juce::Path pointer;
    pointer.addLineSegment (line, 15.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfffdfdf9), line.getStart().x, line.getStart().y,
                                             juce::Colour (0xffd9dad6), line.getEnd().x, line.getEnd().y, false));
    g.fillPath (pointer);
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.drawLine (line.getStart().x - 4.0f, line.getStart().y, line.getEnd().x - 4.0f, line.getEnd().y, 2.0f);
}
} // namespace

juce::Image paintKnobCap()
{
    juce::Image image (juce::Image::ARGB, 608, 608, true);

    {
        // The inner block ends this Graphics before paintLeather reads and writes the pixels
        // directly; a new one is made for the layers on top.
        juce::Graphics g (image);
        paintSkirt (g);
    }

    paintLeather (image);

    juce::Graphics g (image);
    paintTopLight (g);
    paintPointer (g);
    return image;
}

juce::Image paintKnobShadow()
{
    const juce::Point<float> knobCentre { 497.3f, 489.3f };
    constexpr float radius = 1123.3f / 2;
    // Moves the shadow about 39 pixels right and 56 down, away from the light at the upper left.
    const auto shadowCentre = knobCentre + juce::Point<float> (0.07f, 0.10f) * radius;

    juce::Image image (juce::Image::ARGB, 1109, 1119, true);
    // Write-only access does not promise the old contents, so the loops below set each pixel, the
    // fully transparent ones included.
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto d = juce::Point<float> (static_cast<float> (x), static_cast<float> (y)).getDistanceFrom (shadowCentre) / radius;
            // Full strength out to 0.66 of the radius, then fading to nothing at 1.02, about 573
            // pixels from the centre.
            const auto body = 1.0f - smoothstep (0.66f, 1.02f, d);
            const auto border = juce::jmin (x, y, image.getWidth() - 1 - x, image.getHeight() - 1 - y);
            // The fading shadow reaches past the edges of the picture, so the outer 24 pixels are
            // faded as well, down to 0 at the border, and no straight edge shows.
            const auto edgeFade = smoothstep (0.0f, 24.0f, static_cast<float> (border));
            data.setPixelColour (x, y, juce::Colours::black.withAlpha (0.82f * body * edgeFade));
        }
    }

    return image;
}
} // namespace pictures
