/*
 * Checks the editor's artwork by sampling pixels. Sizes, alpha and sharing come first, then points
 * measured from the cap's pivot and the shadow's centre are probed for brightness and opacity. The
 * panel is compared with the layout's rectangles, which count half as many units as the picture
 * has pixels. Last, a window is composed from the same pictures and layout and saved at two
 * scales, so that slots and controls can be compared by eye.
 */
#include "Rendering.h"
#include "editor/Fader.h"
#include "editor/Layout.h"
#include "editor/Meter.h"
#include "editor/Pictures.h"
#include "editor/Pill.h"
#include "editor/PresetBox.h"

using namespace rendering;
namespace layout = hyui::layout;
namespace pictures = hyui::pictures;

namespace
{
struct SizeCase
{
    const char* name;
    juce::Image image;
    int width, height;
    bool alpha;
};

TEST (Pictures, HaveTheirSizesAndAlpha)
{
    const SizeCase cases[] = {
        { "panel_bg", pictures::panel(), 2000, 1300, false },
        { "knob_big", pictures::machineCap().image, 608, 608, true },
        { "knob_shadow", pictures::machineShadow().image, 1109, 1119, true },
        { "name", pictures::name(), 887, 115, true },
        { "logo", pictures::logo(), 727, 253, true },
    };

    for (const auto& c : cases)
    {
        // An invalid image ends the test here, because the size checks below would report nothing
        // but zeros for it.
        ASSERT_TRUE (c.image.isValid()) << c.name;
        EXPECT_EQ (c.image.getWidth(), c.width) << c.name;
        EXPECT_EQ (c.image.getHeight(), c.height) << c.name;
        EXPECT_EQ (c.image.hasAlphaChannel(), c.alpha) << c.name;
        saveForReview (c.image, juce::String ("picture ") + c.name);
    }
}

TEST (Pictures, PicturesAreDecodedOnce)
{
    // Equal pointers mean that both calls share one decoded image. A second decoding would give
    // another object even if its pixels were identical.
    EXPECT_EQ (pictures::panel().getPixelData(), pictures::panel().getPixelData());
}

// Reads the cap at a clock position. Angle 0 is twelve o'clock and angles grow clockwise; y
// subtracts the cosine because image rows count downwards. A factor of 1 is the rim. With a
// diameter of 600, angle pi / 2 and factor 0.5 give the pixel 150 to the right of the pivot.
juce::Colour capAt (const hyui::Knob::CapPicture& cap, float clockAngle, float radiusFactor)
{
    const auto radius = radiusFactor * cap.referenceDiameter / 2;
    return cap.image.getPixelAt (juce::roundToInt (cap.pivot.x + std::sin (clockAngle) * radius),
                                 juce::roundToInt (cap.pivot.y - std::cos (clockAngle) * radius));
}

TEST (Pictures, CapPointsToTwelveOClockAroundItsPivot)
{
    const auto cap = pictures::machineCap();
    const auto pi = juce::MathConstants<float>::pi;

    for (const auto radius : { 0.4f, 0.6f, 0.8f })
    {
        EXPECT_GT (brightness (capAt (cap, 0.0f, radius)), 200.0f) << "pointer at radius " << radius;

        // The nearest of these angles lie 45 degrees to either side of the pointer, so a cap
        // picture turned by an eighth of a circle fails both here and above.
        for (const auto angle : { 0.25f * pi, 0.5f * pi, pi, 1.5f * pi, 1.75f * pi })
            EXPECT_LT (brightness (capAt (cap, angle, radius)), 130.0f) << "angle " << angle << ", radius " << radius;
    }

    // The cap is round about the pivot: opaque just inside its diameter, clear outside.
    for (const auto angle : { 0.0f, 0.5f * pi, pi, 1.5f * pi })
    {
        // The factors 0.97 and 1.04 leave out the rim itself, where smoothing can give partial
        // alpha. A point beyond the picture's edge also passes the second check, since getPixelAt
        // returns transparent black there.
        EXPECT_EQ (capAt (cap, angle, 0.97f).getAlpha(), 255) << angle;
        EXPECT_EQ (capAt (cap, angle, 1.04f).getAlpha(), 0) << angle;
    }
}

TEST (Pictures, ShadowIsSoftAndFallsToTheLowerRight)
{
    const auto shadow = pictures::machineShadow();
    const auto& image = shadow.image;
    // Offsets are in the shadow picture's own pixels, counted from its centre.
    const auto alphaAt = [&] (float dx, float dy) {
        return image.getPixelAt (juce::roundToInt (shadow.centre.x + dx), juce::roundToInt (shadow.centre.y + dy)).getAlpha();
    };
    const auto r = shadow.referenceSize / 2;

    EXPECT_GT (alphaAt (0, 0), 150);
    // Both points lie on the diagonal, 0.68 * sqrt (2) = 0.96 of the radius from the centre, on
    // opposite sides. A shadow spread evenly around the centre would give equal alphas, so the
    // margin of 40 demands a shift to the lower right.
    EXPECT_GT (alphaAt (0.68f * r, 0.68f * r), alphaAt (-0.68f * r, -0.68f * r) + 40);
    EXPECT_GT (alphaAt (0.9f * r, 0.2f * r), 0);

    // Clear corners keep the picture's rectangular outline from showing where it is drawn.
    for (const auto corner : { juce::Point<int> (0, 0), { image.getWidth() - 1, 0 }, { 0, image.getHeight() - 1 }, { image.getWidth() - 1, image.getHeight() - 1 } })
        EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 0);
}

// Averages the pixels of the area that lie outside the exception. The default exception is an
// empty rectangle, which contains no point, so the whole area counts.
float meanBrightness (const juce::Image& image, juce::Rectangle<int> area, juce::Rectangle<int> except = {})
{
    auto sum = 0.0f;
    auto count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! except.contains (x, y))
            {
                sum += brightness (image.getPixelAt (x, y));
                ++count;
            }

    // The divisor is at least 1, so an area without counted pixels gives 0 instead of a division
    // by zero.
    return sum / static_cast<float> (juce::jmax (1, count));
}

// Collects the places, in layout units, where the panel picture must have a slot. A control added
// to the layout with its own slot has to be added here to be checked.
std::vector<juce::Rectangle<float>> slottedControls()
{
    std::vector<juce::Rectangle<float>> slots { layout::presetBox() };
    const auto add = [&slots] (const auto& group) { slots.insert (slots.end(), group.begin(), group.end()); };
    add (layout::slotButtons());
    add (layout::programButtons());
    add (layout::dualButtons());

    const auto track = layout::balanceTrack();
    // The track is given by its two ends and its centre line, so it is widened to a rectangle 5
    // units high, 2.5 to either side of the line.
    slots.push_back ({ track.x1, track.cy - 2.5f, track.x2 - track.x1, 5.0f });
    return slots;
}

TEST (Pictures, PanelHasARecessedSlotUnderEachControl)
{
    const auto panel = pictures::panel();

    for (const auto& control : slottedControls())
    {
        // The panel has 2000 pixels for 1000 layout units, hence the factor 2.
        const auto area = (control * 2.0f).toNearestInt();
        // Dropping 2 pixels on each side leaves out the slot's edge. The balance track, the
        // thinnest slot at 10 pixels, still keeps 6 rows.
        const auto inside = meanBrightness (panel, area.reduced (2));
        // The surroundings are a ring from 8 to 16 pixels outside the control, which skips the
        // transition next to the slot.
        const auto around = meanBrightness (panel, area.expanded (16), area.expanded (8));
        // Comparing the two means, not fixed colours, lets the plate's shade vary: with
        // surroundings of 50, the slot must stay below 30.
        EXPECT_LT (inside, around * 0.6f) << control.toString();
    }
}

// The window's background as the editor composes it, with a few controls on top, for review.
juce::Image previewWindow (float scale)
{
    juce::Image image (juce::Image::RGB, juce::roundToInt (1000 * scale), juce::roundToInt (650 * scale), true);
    juce::Graphics g (image);
    // From here on, drawing is in units of the 1000 x 650 window, whatever the scale of the image.
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (pictures::panel(), { 0.0f, 0.0f, 1000.0f, 650.0f });

    const auto name = pictures::name();
    // The width is fixed at 220 and the height follows the picture's proportions: 220 * 115 / 887
    // is about 28.5, centred on y = 47.5.
    const auto nameHeight = 220.0f * static_cast<float> (name.getHeight()) / static_cast<float> (name.getWidth());
    const juce::Rectangle<float> nameArea { 55.0f, 47.5f - nameHeight / 2, 220.0f, nameHeight };
    g.setColour (juce::Colour (0x73000000));
    // The last argument fills the picture's alpha with the current colour, which gives a black
    // silhouette at 45% opacity. It must come before the name itself, which covers all but the
    // offset edge.
    g.drawImage (name, nameArea.translated (1.5f, 2.0f), juce::RectanglePlacement::stretchToFit, true);
    g.drawImage (name, nameArea);

    const auto logo = pictures::logo();
    const auto logoHeight = 115.0f * static_cast<float> (logo.getHeight()) / static_cast<float> (logo.getWidth());
    g.drawImage (logo, { 56.5f, 467.5f - logoHeight / 2, 115.0f, logoHeight });

    // Paints the control at once, so it may be a local that dies at the end of its loop pass.
    // Saving and restoring the state keeps one control's origin from shifting the next.
    const auto place = [&] (juce::Component& control, juce::Rectangle<float> area) {
        control.setBounds (area.toNearestInt());
        g.saveState();
        g.setOrigin (control.getPosition());
        control.paintEntireComponent (g, true);
        g.restoreState();
    };

    const char* programs[] = { "REVERB", "DELAY", "PHASE", "CHORUS", "ECHO", "SPACE" };
    for (size_t i = 0; i < 6; ++i)
    {
        hyui::Pill pill;
        pill.text = programs[i];
        pill.fontSize = 13.5f;
        pill.hasLed = true;
        pill.onColour = hyui::palette::amber;
        pill.setToggleState (i == 0, juce::dontSendNotification);
        place (pill, layout::programButtons()[i]);
    }

    for (size_t i = 0; i < 4; ++i)
    {
        hyui::Knob knob;
        knob.label = juce::StringArray { "DECAY", "LOW", "HIGH", "PREDELAY" }[static_cast<int> (i)];
        knob.colour = hyui::palette::amber;
        knob.gapAbove = knob.gapBelow = 14.0f;
        knob.cap = pictures::machineCap();
        knob.shadowPicture = pictures::machineShadow();
        knob.stepCount = 16;
        knob.setRange (0.0, 1.0);
        knob.setValue (0.2 * static_cast<double> (i + 1), juce::dontSendNotification);
        place (knob, layout::machineKnobs()[i]);
    }

    for (size_t i = 0; i < 5; ++i)
    {
        hyui::Knob knob;
        knob.label = juce::StringArray { "DUCK", "LOW CUT", "HIGH CUT", "PRE+", "WIDTH" }[static_cast<int> (i)];
        knob.colour = hyui::palette::amber;
        knob.gapAbove = 1.0f;
        knob.gapBelow = 0.0f;
        knob.setRange (0.0, 1.0);
        knob.setValue (0.5, juce::dontSendNotification);
        place (knob, layout::extrasKnobs()[i]);
    }

    hyui::PresetBox box;
    box.name = "Large Hall";
    place (box, layout::presetBox());

    hyui::Meter input;
    input.label = "INPUT";
    input.hasClipLight = true;
    input.setLevels (-12.0f, -6.0f, false);
    place (input, layout::inputMeter());
    return image;
}

TEST (Pictures, WindowPreviewShowsTheSlotsUnderTheControls)
{
    saveForReview (previewWindow (1.0f), "window preview 100");
    const auto large = previewWindow (2.0f);
    saveForReview (large, "window preview 200");

    // Between two program buttons the plate shows; inside a button's slot, its face.
    const auto gap = (layout::programButtons()[0].getRight() + layout::programButtons()[1].getX());
    // The sum of the two edges is twice their midpoint, which is the pixel column at scale 2:
    // edges at 100 and 110 would give 210, for the midpoint 105.
    EXPECT_GT (brightness (large.getPixelAt (juce::roundToInt (gap), 220)), 30.0f);
}
} // namespace
