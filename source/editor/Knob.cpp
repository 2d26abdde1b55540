/*
 * Draws a rotary knob with its label, tick marks, value arc, face and value text, all placed by
 * one geometry computed from the component's size. The face is either a supplied picture, turned
 * to the value's angle, or a drawn one with a separate pointer. Both kinds are kept as images at
 * device resolution and rebuilt only when their cache key changes, so turning the knob repaints
 * without rendering the face again. An inactive knob keeps its place but is dimmed, and it shows a
 * fixed text instead of its value.
 */
#include "editor/Knob.h"

#include "editor/Palette.h"
#include "editor/Text.h"

namespace hyui
{
namespace
{
// Angles are in radians, clockwise from twelve o'clock. The travel starts at 225 degrees (lower
// left) and covers 270 degrees, ending at the lower right.
constexpr float startAngle = 3.926991f;
constexpr float travel = 4.7123895f;
constexpr float endAngle = startAngle + travel;
constexpr float labelHeight = 18.0f;
constexpr float valueHeight = 22.0f;
constexpr float inactiveOpacity = 0.35f;

// A proportion of 0.5 gives 3.927 + 2.356 = 6.283, a full turn, so the middle of the range points
// straight up.
float angleOf (float proportion)
{
    return startAngle + proportion * travel;
}

// Sine goes to x and minus cosine to y because angles start at the top and y grows downwards: a
// quarter turn lands directly right of the centre.
juce::Point<float> pointAt (juce::Point<float> centre, float angle, float radius)
{
    return { centre.x + std::sin (angle) * radius, centre.y - std::cos (angle) * radius };
}

juce::Line<float> radialLine (juce::Point<float> centre, float angle, float from, float to)
{
    return { pointAt (centre, angle, from), pointAt (centre, angle, to) };
}

juce::Path arc (juce::Point<float> centre, float radius, float from, float to)
{
    juce::Path path;
    // The last argument starts a new sub-path; without it a line would lead to the arc from the
    // path's earlier position.
    path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    return path;
}

juce::Rectangle<float> circleAround (juce::Point<float> centre, float radius)
{
    return { centre.x - radius, centre.y - radius, 2 * radius, 2 * radius };
}

float pixelScaleOf (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor();
}

void fillBody (juce::Graphics& g, juce::Point<float> z, float radius, float m)
{
    g.setColour (withAlpha (palette::shadow, juce::roundToInt (0.55 * 255)));
    g.fillEllipse (circleAround (z, radius).translated (0.0f, 0.09f * radius));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff45484e), z.x, z.y - radius,
                                             juce::Colour (0xff09090a), z.x, z.y + radius, false));
    g.fillEllipse (circleAround (z, radius));

    g.setColour (withAlpha (palette::shadow, juce::roundToInt (0.45 * 255)));
    const auto thickness = juce::jmax (0.7f * m, 0.5f);

    // Short radial lines every 6 degrees form the grip around the edge, stopping just inside the
    // rim.
    for (int i = 0; i < 60; ++i)
        g.drawLine (radialLine (z, static_cast<float> (i) * juce::MathConstants<float>::twoPi / 60.0f,
                                0.86f * radius, radius - 0.6f * m),
                    thickness);
}

void fillMachinedCap (juce::Graphics& g, juce::Point<float> z, float capRadius)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff34363b), z.x, z.y - capRadius,
                                             juce::Colour (0xff111214), z.x, z.y + capRadius, false));
    g.fillEllipse (circleAround (z, capRadius));

    // Rings lie at radii 1.5, 3.1, 4.7 and so on until the cap's edge ends the loop; a cap radius
    // of 1.5 or less gets none. The spacing does not scale, so a larger knob has more rings.
    for (int i = 0;; ++i)
    {
        const auto q = 1.5f + 1.6f * static_cast<float> (i);

        if (q >= capRadius)
            break;

        // Varies the rings without a random source, so each rendering is the same: radius 1.5
        // gives 10 % 3 = 1, a faint ring, and 3.1 gives 21 % 3 = 0, a strong one.
        const auto strongRing = static_cast<int> (7.0f * q) % 3 == 0;
        g.setColour (withAlpha (palette::white, strongRing ? 9 : 3));
        g.drawEllipse (circleAround (z, q), 0.6f);
    }
}

void fillLight (juce::Graphics& g, juce::Point<float> z, float capRadius)
{
    const auto cap = circleAround (z, capRadius);

    // The two start angles are half a turn apart, so the reflections face each other. The narrow
    // wedge lies in the middle of the wide one, 0.2 radians in from either side, and brightens its
    // core.
    for (const auto start : { -1.05f, 2.09f })
    {
        juce::Path wide, narrow;
        wide.addPieSegment (cap, start, start + 0.75f, 0.0f);
        narrow.addPieSegment (cap, start + 0.2f, start + 0.55f, 0.0f);
        g.setColour (withAlpha (palette::white, 15));
        g.fillPath (wide);
        g.setColour (withAlpha (palette::white, 18));
        g.fillPath (narrow);
    }
}

void strokeRims (juce::Graphics& g, juce::Point<float> z, float radius, float capRadius, float m)
{
    // The gradient is fully transparent from the centre down, so only the upper half of the cap's
    // rim shows a highlight.
    g.setGradientFill (juce::ColourGradient (withAlpha (palette::white, 89), z.x, z.y - capRadius,
                                             withAlpha (palette::white, 0), z.x, z.y, false));
    g.drawEllipse (circleAround (z, capRadius), juce::jmax (0.9f * m, 0.6f));

    g.setColour (withAlpha (palette::shadow, 204));
    g.drawEllipse (circleAround (z, radius), juce::jmax (0.8f * m, 0.6f));
}

juce::Image renderVectorFace (float faceRadius, float m, float pixelScale)
{
    // Leaves 5 scaled units around the face for the shadow that reaches below it. A face radius of
    // 30 at scale 1 gives a side of 70, or 140 pixels at a pixel scale of 2. paintVectorFace
    // repeats this formula and must match it.
    const auto side = 10.0f * m + 2.0f * faceRadius;
    const auto pixels = juce::jmax (1, juce::roundToInt (side * pixelScale));
    juce::Image image (juce::Image::ARGB, pixels, pixels, true);
    juce::Graphics g (image);
    // Lets the drawing helpers work in logical units while the image holds device pixels.
    g.addTransform (juce::AffineTransform::scale (pixelScale));

    const juce::Point<float> z { side / 2, side / 2 };
    const auto capRadius = 0.8f * faceRadius;
    fillBody (g, z, faceRadius, m);
    fillMachinedCap (g, z, capRadius);
    fillLight (g, z, capRadius);
    strokeRims (g, z, faceRadius, capRadius, m);
    return image;
}
} // namespace

Knob::Knob()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The slider gets the same angles as the painting code; the last argument stops a drag at the
    // ends instead of wrapping round.
    setRotaryParameters (startAngle, endAngle, true);
    setMouseDragSensitivity (220);
}

Knob::Geometry Knob::geometry() const
{
    const auto m = scale;
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto above = gapAbove * m;
    const auto below = gapBelow * m;

    Geometry geo;
    // The face takes the height left by label, value and gaps, but never more than the width. With
    // no gaps at scale 1, an 80 x 140 component leaves 100, limited to 80; the content is then 120
    // high and starts at y = 10, with the centre at y = 68. A negative gapAbove gives the face
    // more room.
    geo.diameter = juce::jmin (h - labelHeight * m - valueHeight * m - above - below, w);
    const auto top = (h - (above + labelHeight * m + geo.diameter + below + valueHeight * m)) * 0.5f;
    geo.labelArea = { 0.0f, top, w, labelHeight * m };
    geo.centre = { w * 0.5f, top + labelHeight * m + above + geo.diameter * 0.5f };
    geo.valueArea = { 0.0f, top + labelHeight * m + above + geo.diameter + below, w, valueHeight * m };
    geo.radius = geo.diameter * 0.5f - m * 0.5f;
    return geo;
}

// Up to 17 steps get one tick each, more steps get 9 and a continuous knob gets 11. The result is
// at least 2, which paintTicks needs for its division by n - 1.
int Knob::tickCount() const
{
    if (stepCount <= 1)
        return 11;

    return stepCount <= 17 ? stepCount : 9;
}

float Knob::alphaFactor() const
{
    return isEnabled() ? 1.0f : 0.4f;
}

float Knob::faceOpacity() const
{
    // Inactive takes precedence, so the face has the same opacity whether or not the knob is also
    // disabled.
    return inactive ? inactiveOpacity : alphaFactor();
}

float Knob::valueAngle()
{
    // Goes through the slider's own mapping, so a skewed range puts the pointer and arc where the
    // drag expects them.
    return angleOf (static_cast<float> (valueToProportionOfLength (getValue())));
}

juce::String Knob::valueText()
{
    // A valueToText function, when set, replaces the slider's own formatting.
    return valueToText ? valueToText (getValue()) : getTextFromValue (getValue());
}

void Knob::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    paintLabel (g, geo);
    paintTicks (g, geo);
    paintArcs (g, geo);

    // A picture face gets no drawn pointer, as the picture itself turns with the value.
    if (cap.image.isValid())
    {
        paintPictureFace (g, geo);
    }
    else
    {
        paintVectorFace (g, geo);
        paintPointer (g, geo);
    }

    paintValue (g, geo);
}

void Knob::paintLabel (juce::Graphics& g, const Geometry& geo) const
{
    g.setFont (makeFont (12.0f * scale, Weight::bold, 0.06f));
    const auto labelColour = fade (palette::labelGrey, inactive ? 0.45f : alphaFactor());
    drawShadowedText (g, label, geo.labelArea, juce::Justification::centred, labelColour, scale);
}

void Knob::paintTicks (juce::Graphics& g, const Geometry& geo) const
{
    const auto n = tickCount();
    const auto alpha = juce::roundToInt (255.0f * (inactive ? 0.3f : 0.8f) * alphaFactor());
    const auto thickness = juce::jmax (1.5f * scale, 1.0f);
    g.setColour (withAlpha (palette::white, alpha));

    for (int i = 0; i < n; ++i)
    {
        // Dividing by n - 1 puts the first and last ticks exactly on the ends of the travel.
        const auto angle = startAngle + static_cast<float> (i) * travel / static_cast<float> (n - 1);
        g.drawLine (radialLine (geo.centre, angle, 0.91f * geo.radius, geo.radius), thickness);
    }
}

void Knob::paintArcs (juce::Graphics& g, const Geometry& geo)
{
    const auto arcRadius = 0.855f * geo.radius;
    const auto thickness = juce::jmax (0.062f * geo.radius, 2.0f * scale);
    const auto stroke = [] (float width) {
        return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    };

    g.setColour (withAlpha (palette::shadow, 115));
    g.strokePath (arc (geo.centre, arcRadius, startAngle, endAngle), stroke (thickness));

    const auto from = angleOf (arcOrigin);
    const auto to = valueAngle();

    // Rounded line ends would leave a dot for an arc of no length, so nothing is drawn when the
    // value sits at the origin.
    if (inactive || std::abs (to - from) <= 0.001f)
        return;

    // The value may lie on either side of the origin, so the angles are sorted: with an origin of
    // 0.5, a value at 0.25 draws from 5.11 to 6.28.
    const auto valueArc = arc (geo.centre, arcRadius, juce::jmin (from, to), juce::jmax (from, to));
    // A wide stroke at 30 % goes down first as a glow, then the solid arc on top of it.
    g.setColour (fade (colour, alphaFactor() * 0.3f));
    g.strokePath (valueArc, stroke (2.2f * thickness));
    g.setColour (fade (colour, alphaFactor()));
    g.strokePath (valueArc, stroke (thickness));
}

void Knob::paintPictureFace (juce::Graphics& g, const Geometry& geo)
{
    const auto capSize = 2.0f * 0.79f * geo.radius;
    const auto pixelScale = pixelScaleOf (g);

    if (shadowPicture.image.isValid())
        paintShadowPicture (g, geo.centre, capSize, pixelScale);

    paintCapPicture (g, geo.centre, capSize, pixelScale);
    // The picture helpers leave the opacity lowered; it is restored so that the value text is not
    // dimmed as well.
    g.setOpacity (1.0f);
}

void Knob::paintShadowPicture (juce::Graphics& g, juce::Point<float> centre, float capSize, float pixelScale)
{
    const auto& picture = shadowPicture.image;
    const auto factor = capSize / shadowPicture.referenceSize;
    const auto& scaled = rescaledPicture (shadowCache, picture, factor, pixelScale);
    // Maps the cached device pixels back to logical size, which also evens out the rounding of the
    // cached size. A picture 400 wide at factor 0.2 and pixel scale 2 is cached at 160 pixels and
    // drawn at 80 / 160 = 0.5. The shadow does not turn with the value.
    const auto placement = juce::AffineTransform::scale (picture.getWidth() * factor / scaled.getWidth(),
                                                         picture.getHeight() * factor / scaled.getHeight())
                               .translated (centre - shadowPicture.centre * factor);
    g.setOpacity (faceOpacity());
    g.drawImageTransformed (scaled, placement);
}

void Knob::paintCapPicture (juce::Graphics& g, juce::Point<float> centre, float capSize, float pixelScale)
{
    const auto& picture = cap.image;
    const auto factor = capSize / cap.referenceDiameter;
    const auto& scaled = rescaledPicture (capCache, picture, factor, pixelScale);
    // An inactive cap points straight up, which is a full turn in these angles. Subtracting
    // rotationOffset accounts for the direction the picture already has at rest.
    const auto turn = (inactive ? juce::MathConstants<float>::twoPi : valueAngle()) - cap.rotationOffset;
    // The order matters: size the picture, move its pivot to the origin, turn it there, then move
    // it to the knob's centre. Turning before the pivot is at the origin would swing the cap off
    // centre.
    const auto placement = juce::AffineTransform::scale (picture.getWidth() * factor / scaled.getWidth(),
                                                         picture.getHeight() * factor / scaled.getHeight())
                               .translated (-cap.pivot * factor)
                               .rotated (turn)
                               .translated (centre);
    g.setOpacity (faceOpacity());
    g.drawImageTransformed (scaled, placement);
}

const juce::Image& Knob::rescaledPicture (CachedImage& cache, const juce::Image& picture, float factor, float pixelScale)
{
    // Joins the drawn width and the pixel scale in one number: 400 * 0.2 * 1000 + 2 = 80002. The
    // value's angle is not part of it, as the turn is applied when drawing.
    const auto key = static_cast<double> (picture.getWidth()) * factor * 1000.0 + pixelScale;

    if (key != cache.key || ! cache.image.isValid())
    {
        // At least one pixel, so a tiny component still yields a valid image.
        const auto width = juce::jmax (1, juce::roundToInt (picture.getWidth() * factor * pixelScale));
        const auto height = juce::jmax (1, juce::roundToInt (picture.getHeight() * factor * pixelScale));
        cache.image = picture.rescaled (width, height, juce::Graphics::highResamplingQuality);
        cache.key = key;
        ++builds;
    }

    return cache.image;
}

// Returns a reference into the cache, whose content the next rebuild replaces. The pointer is not
// part of this image, so a new value needs no rebuild.
const juce::Image& Knob::vectorFace (float faceRadius, float pixelScale)
{
    const auto key = static_cast<double> (faceRadius) * 1000.0 + pixelScale;

    if (key != faceCache.key || ! faceCache.image.isValid())
    {
        faceCache.image = renderVectorFace (faceRadius, scale, pixelScale);
        faceCache.key = key;
        ++builds;
    }

    return faceCache.image;
}

void Knob::paintVectorFace (juce::Graphics& g, const Geometry& geo)
{
    const auto faceRadius = 0.79f * geo.radius;
    // Must equal the side used in renderVectorFace, or the face would be stretched and no longer
    // match the arcs and the pointer.
    const auto side = 10.0f * scale + 2.0f * faceRadius;
    const auto& face = vectorFace (faceRadius, pixelScaleOf (g));

    g.setOpacity (faceOpacity());
    g.drawImage (face, circleAround (geo.centre, side / 2));
    g.setOpacity (1.0f);
}

void Knob::paintPointer (juce::Graphics& g, const Geometry& geo)
{
    if (inactive)
        return;

    const auto faceRadius = 0.79f * geo.radius;
    const auto e = alphaFactor();
    const auto width = juce::jmax (0.085f * faceRadius, 2.5f * scale);
    const auto line = radialLine (geo.centre, valueAngle(), 0.12f * faceRadius, 0.93f * faceRadius);

    g.setColour (withAlpha (palette::shadow, juce::roundToInt (255.0f * e * 0.5f)));
    // A wider, half-transparent dark line underneath gives the light pointer an outline.
    g.drawLine (line, 1.6f * scale + width);
    g.setColour (withAlpha (juce::Colour (0xfff6f6f4), juce::roundToInt (255.0f * e)));
    g.drawLine (line, width);
}

void Knob::paintValue (juce::Graphics& g, const Geometry& geo)
{
    // An inactive knob shows fixedText, since its slider value has no meaning for what is
    // displayed.
    if (inactive)
    {
        g.setFont (makeFont (12.5f * scale));
        drawShadowedText (g, fixedText, geo.valueArea, juce::Justification::centred,
                          fade (palette::labelGrey, 0.55f), scale);
        return;
    }

    g.setFont (makeFont (14.0f * scale));
    drawShadowedText (g, valueText(), geo.valueArea, juce::Justification::centred,
                      fade (palette::bright, alphaFactor()), scale);
}
} // namespace hyui
