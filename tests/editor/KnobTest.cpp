/*
 * Checks the knob mainly through its picture: tests build a knob, render it to an image and sample
 * pixels at given angles and radii, while geometry, dragging and cache counts are read from the
 * knob itself. Angles become pixels through the knob's own geometry. The sweep of the dial is not
 * written down here but measured once from the ticks of a rendered big knob, and later tests use
 * that shared measurement to turn a value into an angle. Sampling by value therefore fits knobs
 * made by makeBigKnob.
 */
#include "Rendering.h"
#include "editor/Knob.h"

#include <optional>
#include <vector>

using namespace rendering;
namespace palette = hyui::palette;

namespace
{
using juce::MathConstants;

// The range is 0 to 1, so a knob's value is also its proportion of the travel, which the pointer
// and arc tests rely on. The gaps are given before scaling: the scale 2 cases pass the same 14 as
// the scale 1 case.
std::unique_ptr<hyui::Knob> makeKnob (int width, int height, float gapAbove, float gapBelow, float scale)
{
    auto knob = std::make_unique<hyui::Knob>();
    knob->label = "DECAY";
    knob->colour = palette::amber;
    knob->scale = scale;
    knob->gapAbove = gapAbove;
    knob->gapBelow = gapBelow;
    knob->setRange (0.0, 1.0);
    knob->setSize (width, height);
    return knob;
}

// A machine-sized knob at scale 2, large enough to sample its strokes.
std::unique_ptr<hyui::Knob> makeBigKnob()
{
    // Twice the 132 by 192 machine size, with the gaps left at 14 because the scale is applied to
    // them by the knob.
    return makeKnob (264, 384, 14.0f, 14.0f, 2.0f);
}

// Angles run clockwise from 12 o'clock, as on a clock face. Walks round the knob start at
// 6 o'clock, so that they read the dial from its lowest value to its highest.
constexpr float sixOClock = MathConstants<float>::pi;
// A full turn rather than 0, because walks run from pi to three pi and 12 o'clock lies in the
// middle of that range. Angles along the dial thus rise without wrapping.
constexpr float twelveOClock = MathConstants<float>::twoPi;
// Radians. Even at the side edge of a big knob's picture, 132 pixels from the centre, one step
// moves only about 0.26 pixel, so a walk does not jump over a thin stroke.
constexpr float walkStep = 0.002f;

// Image y grows downwards, hence sine for x and minus cosine for y: pi lands straight below the
// centre, three halves of pi to its left. The result is in the knob's own units and is used
// directly as an image pixel, so the image must be rendered at one pixel per unit.
juce::Point<int> pixelAtAngle (const hyui::Knob& knob, float angle, float radiusFactor)
{
    const auto geo = knob.geometry();
    const auto radius = radiusFactor * geo.radius;
    return { static_cast<int> (std::floor (geo.centre.x + std::sin (angle) * radius)),
             static_cast<int> (std::floor (geo.centre.y - std::cos (angle) * radius)) };
}

juce::Colour colourAt (const juce::Image& image, juce::Point<int> point)
{
    return image.getPixelAt (point.x, point.y);
}

// The middle angle of each bright stretch met on one turn round the circle, from 6 o'clock.
std::vector<float> brightStretches (const juce::Image& image, const hyui::Knob& knob, float radiusFactor, float threshold)
{
    // The optional holds the start of the stretch being crossed and is empty over dark pixels. A
    // stretch still bright when the turn ends is not added, which suits a dial with a dark gap at
    // 6 o'clock.
    std::vector<float> middles;
    std::optional<float> stretchStart;

    for (auto angle = sixOClock; angle <= sixOClock + MathConstants<float>::twoPi; angle += walkStep)
    {
        const auto bright = brightness (colourAt (image, pixelAtAngle (knob, angle, radiusFactor))) > threshold;
        if (bright && ! stretchStart)
            stretchStart = angle;
        if (! bright && stretchStart)
        {
            // The current angle is the first dark sample, so the last bright one lies a step back.
            // Bright from 4.000 to 4.040 and dark at 4.042 gives 0.5 * (4.000 + 4.042 - 0.002) =
            // 4.020.
            middles.push_back (0.5f * (*stretchStart + angle - walkStep));
            stretchStart.reset();
        }
    }

    return middles;
}

// Samples a circle just inside the knob's radius, where the ticks are drawn. The arc and the
// pointer lie further in and do not add stretches.
std::vector<float> tickAngles (const juce::Image& image, const hyui::Knob& knob)
{
    return brightStretches (image, knob, 0.955f, 100.0f);
}

// Where the white pointer on the knob's face points; nothing when no pointer shows.
std::optional<float> pointerAngle (const juce::Image& image, const hyui::Knob& knob)
{
    // Half the radius crosses the pointer but not the arc or ticks. The threshold of 150 is meant
    // for a full-strength pointer; tests of dimmed knobs read the pixel directly with a lower
    // limit.
    const auto stretches = brightStretches (image, knob, 0.5f, 150.0f);
    // Several bright stretches count as no pointer too, since none of them could be chosen with
    // confidence.
    if (stretches.size() != 1)
        return {};
    return stretches.front();
}

// The dial printed round a big knob, as its picture shows it: the angles of its first and last ticks.
struct Dial
{
    // Both angles come from one walk starting at 6 o'clock, so lowest is the smaller number and
    // the interpolation below needs no wrap. On a symmetric dial, proportion 0.5 gives two pi,
    // which is 12 o'clock.
    float lowest, highest;

    float angleOf (float proportion) const { return lowest + proportion * (highest - lowest); }
};

// Renders on the first call and keeps the result for the rest of the run. It needs at least one
// tick to be found, because front and back on an empty vector are undefined. The measured knob
// keeps its default step count.
const Dial& bigKnobDial()
{
    static const Dial dial = [] {
        auto knob = makeBigKnob();
        const auto ticks = tickAngles (render (*knob), *knob);
        return Dial { ticks.front(), ticks.back() };
    }();
    return dial;
}

// The angle comes from the measured big dial, while centre and radius come from the knob passed
// in. Both agree only if that knob has the same sweep.
juce::Point<int> pixelAt (const hyui::Knob& knob, float proportion, float radiusFactor)
{
    return pixelAtAngle (knob, bigKnobDial().angleOf (proportion), radiusFactor);
}

// One knob size with the layout expected for it. The inputs are in the order makeKnob takes them;
// diameter, centre and valueTop are in the knob's final, scaled units.
struct GeometryCase
{
    const char* name;
    int width, height;
    float gapAbove, gapBelow, scale;
    float diameter;
    juce::Point<float> centre;
    float valueTop;
};

TEST (Knob, GeometryOfTheThreeSizes)
{
    // The scaled rows check that the layout grows in proportion: at scale 2 the machine's diameter
    // goes from 124 to 248 and its value top from 170 to 340, at 0.5 they go to 62 and 85. The mix
    // row has a negative gap, which pulls the dial up.
    const GeometryCase cases[] = {
        { "machine", 132, 192, 14, 14, 1, 124, { 66, 94 }, 170 },
        { "extras", 112, 127, 1, 0, 1, 86, { 56, 62 }, 105 },
        { "mix", 100, 115, 3 * -1.0f, 0, 1, 78, { 50, 54 }, 93 },
        { "machine at scale 2", 264, 384, 14, 14, 2, 248, { 132, 188 }, 340 },
        { "extras at scale 2", 224, 254, 1, 0, 2, 172, { 112, 124 }, 210 },
        { "machine at scale 0.5", 66, 96, 14, 14, 0.5f, 62, { 33, 47 }, 85 },
    };

    for (const auto& c : cases)
    {
        const auto knob = makeKnob (c.width, c.height, c.gapAbove, c.gapBelow, c.scale);
        const auto geo = knob->geometry();
        EXPECT_FLOAT_EQ (geo.diameter, c.diameter) << c.name;
        EXPECT_FLOAT_EQ (geo.centre.x, c.centre.x) << c.name;
        EXPECT_FLOAT_EQ (geo.centre.y, c.centre.y) << c.name;
        EXPECT_FLOAT_EQ (geo.valueArea.getY(), c.valueTop) << c.name;
    }
}

TEST (Knob, TickMarksFollowTheStepCount)
{
    // Pairs of step count and expected ticks. Counts 0 and 1 give the eleven ticks of a continuous
    // dial, small counts give one tick per step, and larger ones fall back to nine. The pairs 17
    // and 18 pin the point where that changes.
    const std::pair<int, int> stepsAndTicks[] = { { 16, 16 }, { 4, 4 }, { 64, 9 }, { 0, 11 }, { 1, 11 }, { 2, 2 }, { 17, 17 }, { 18, 9 } };

    for (const auto& [steps, ticks] : stepsAndTicks)
    {
        auto knob = makeBigKnob();
        knob->stepCount = steps;
        const auto image = render (*knob);
        saveForReview (image, "knob ticks " + juce::String (steps) + " steps");
        EXPECT_EQ (tickAngles (image, *knob).size(), static_cast<size_t> (ticks)) << steps << " steps";
    }
}

TEST (Knob, DialEndsSitEitherSideOfAGapAtTheBottomSymmetricAboutTheVertical)
{
    auto knob = makeBigKnob();
    const auto ticks = tickAngles (render (*knob), *knob);
    // Stops here on a wrong count, since the checks below index the middle tick as number 5.
    ASSERT_EQ (ticks.size(), 11u);

    EXPECT_GT (ticks.front(), sixOClock + 0.1f) << "the lowest tick lies left of the gap";
    EXPECT_LT (ticks.front(), sixOClock + MathConstants<float>::halfPi) << "the lowest tick lies below 9 o'clock";
    EXPECT_NEAR (ticks[5], twelveOClock, 0.02f) << "the middle tick stands at 12 o'clock";
    // A tick's distance from the start of the turn must equal its partner's distance to the end.
    // For tick 5, its own partner, this again means 12 o'clock. The tolerance of 0.02 is ten walk
    // steps.
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_NEAR (ticks[i] - sixOClock, sixOClock + MathConstants<float>::twoPi - ticks[ticks.size() - 1 - i], 0.02f)
            << "tick " << i << " mirrors tick " << ticks.size() - 1 - i;
}

TEST (Knob, PointerTurnsClockwiseFromTheLowestTickToTheHighest)
{
    const auto& dial = bigKnobDial();
    // Starting at 6 o'clock makes the first pass of the loop check that the lowest pointer lies
    // past the gap; later passes check that the angle keeps rising with the value.
    auto previous = sixOClock;

    for (const auto value : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        auto knob = makeBigKnob();
        knob->setValue (value, juce::dontSendNotification);
        const auto angle = pointerAngle (render (*knob), *knob);
        ASSERT_TRUE (angle.has_value()) << "value " << value;
        EXPECT_NEAR (*angle, dial.angleOf (value), 0.03f) << "value " << value;
        EXPECT_GT (*angle, previous) << "value " << value;
        previous = *angle;
    }
}

// A press on the knob's face and a drag straight up by the given pixels (down when negative).
void dragUp (hyui::Knob& knob, float pixels)
{
    // The press is at the dial's centre, and a positive distance is subtracted from y because y
    // grows downwards.
    const auto from = knob.geometry().centre;
    const auto to = from.translated (0.0f, -pixels);
    const auto now = juce::Time::getCurrentTime();
    const auto event = [&] (juce::Point<float> position, juce::ModifierKeys buttons) {
        // Both the event component and the originator are the knob, so the position is already in
        // its coordinates. The press position and time stay the same for the three events, and the
        // dragged flag is set once the position differs from the press.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, buttons, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &knob, &knob, now, from, now, 1, position != from);
    };
    const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);

    // The handlers are called directly, in the order of a real gesture, so the value can be read
    // as soon as this returns.
    knob.mouseDown (event (from, leftButton));
    knob.mouseDrag (event (to, leftButton));
    knob.mouseUp (event (to, {}));
}

struct DragCase
{
    float pixelsUp;
    double lowest, highest; // where the value may end up from the middle
};

TEST (Knob, DraggingUpTurnsTheValueUpAndDraggingDownTurnsItDown)
{
    // A 20 pixel drag must move the value without reaching an end, so its range excludes 0.5 and
    // both limits. For 2000 pixels the two bounds are equal, which demands that the value stops
    // exactly at the end.
    const DragCase cases[] = {
        { 20.0f, 0.51, 0.99 },
        { -20.0f, 0.01, 0.49 },
        { 2000.0f, 1.0, 1.0 },
        { -2000.0f, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        auto knob = makeBigKnob();
        knob->setValue (0.5, juce::dontSendNotification);
        dragUp (*knob, c.pixelsUp);
        EXPECT_GE (knob->getValue(), c.lowest) << c.pixelsUp << " pixels up";
        EXPECT_LE (knob->getValue(), c.highest) << c.pixelsUp << " pixels up";
    }
}

// Amber at full or faded alpha over the dark window; the grey track and ticks fail this.
bool isAmber (juce::Colour colour)
{
    // The channels are promoted to int, so the difference can go below zero without wrapping. A
    // grey has nearly equal red and blue and gives about 0.
    return colour.getRed() - colour.getBlue() > 50;
}

struct ArcCase
{
    float origin;
    float value;
    bool leftHalfLit;
    bool rightHalfLit;
};

TEST (Knob, ValueArcRunsFromTheOriginToTheValue)
{
    // The halves are sampled at 0.25 and 0.75 of the travel. Origin 0.5 with value 0 covers 0 to
    // 0.5, so only the left sample is lit; origin 1 with value 0.5 lights only the right. Equal
    // origin and value draw no arc, even at the lowest value.
    const ArcCase cases[] = {
        { 0.5f, 0.5f, false, false },
        { 0.5f, 0.0f, true, false },
        { 0.5f, 1.0f, false, true },
        { 0.0f, 0.5f, true, false },
        { 0.0f, 0.0f, false, false },
        { 0.0f, 1.0f, true, true },
        { 1.0f, 0.5f, false, true },
    };

    for (const auto& c : cases)
    {
        auto knob = makeBigKnob();
        knob->arcOrigin = c.origin;
        knob->setValue (c.value, juce::dontSendNotification);
        const auto image = render (*knob);
        const auto label = "origin " + juce::String (c.origin) + ", value " + juce::String (c.value);
        saveForReview (image, "knob arc " + label);

        // 0.855 of the radius runs along the track and the arc drawn on it, inside the ring of
        // ticks.
        EXPECT_EQ (isAmber (colourAt (image, pixelAt (*knob, 0.25f, 0.855f))), c.leftHalfLit) << label;
        EXPECT_EQ (isAmber (colourAt (image, pixelAt (*knob, 0.75f, 0.855f))), c.rightHalfLit) << label;
    }
}

// The colour a translucent stroke has once drawn on the window background; alpha runs from 0 to
// 255.
juce::Colour onWindow (juce::Colour colour, int alpha)
{
    return over (palette::windowFill, colour.withAlpha (static_cast<juce::uint8> (alpha)));
}

struct StateCase
{
    const char* name;
    bool enabled;
    bool inactive;
    juce::Colour label;
    juce::Colour tick;
    juce::Colour text;
    bool pointerShown;
};

TEST (Knob, InactiveAndDisabledKnobsDim)
{
    const auto track = onWindow (palette::shadow, 115);
    // Expected colours for each state, composed over the window where they are translucent. The
    // disabled row fades by 102/255, or 0.4, so the tick's 204 becomes 81.6, rounded to 82. The
    // inactive row has its own alphas and hides the pointer.
    const StateCase cases[] = {
        { "active", true, false, palette::labelGrey, onWindow (palette::white, 204), palette::bright, true },
        { "disabled", false, false, onWindow (palette::labelGrey, 102), onWindow (palette::white, 82), onWindow (palette::bright, 102), true },
        { "inactive", true, true, onWindow (palette::labelGrey, 115), onWindow (palette::white, 77), onWindow (palette::labelGrey, 140), false },
    };

    for (const auto& c : cases)
    {
        auto knob = makeBigKnob();
        knob->fixedText = "10 s fixed";
        // Origin 0.5 with value 1 lights the right half only, so one picture shows the arc at 0.75
        // and bare track at 0.25.
        knob->arcOrigin = 0.5f;
        knob->inactive = c.inactive;
        knob->setEnabled (c.enabled);
        knob->setValue (1.0, juce::dontSendNotification);
        const auto image = render (*knob);
        saveForReview (image, juce::String ("knob ") + c.name);
        const auto geo = knob->geometry();

        // Text edges are blended with the background, so the brightest pixel in the area stands
        // for the text colour, with a wider tolerance of 6.
        EXPECT_TRUE (near (brightestIn (image, geo.labelArea.toNearestInt()), c.label, 6)) << c.name << ": label";
        EXPECT_TRUE (near (colourAt (image, pixelAt (*knob, 0.5f, 0.955f)), c.tick)) << c.name << ": tick at 12 o'clock";
        EXPECT_TRUE (near (brightestIn (image, geo.valueArea.toNearestInt()), c.text, 6)) << c.name << ": value text";
        EXPECT_EQ (isAmber (colourAt (image, pixelAt (*knob, 0.75f, 0.855f))), ! c.inactive) << c.name << ": value arc";
        EXPECT_TRUE (near (colourAt (image, pixelAt (*knob, 0.25f, 0.855f)), track, 2)) << c.name << ": track";

        // The value is 1, so the pointer should be at the end of the travel. The limit of 90 is
        // low enough to count a disabled knob's faded pointer as shown.
        const auto pointer = brightness (colourAt (image, pixelAt (*knob, 1.0f, 0.5f)));
        EXPECT_EQ (pointer > 90.0f, c.pointerShown) << c.name << ": pointer brightness " << pointer;
    }
}

TEST (Knob, DisabledPointerIsFainterButStillAtTheValue)
{
    auto enabled = makeBigKnob();
    enabled->setValue (1.0, juce::dontSendNotification);
    auto disabled = makeBigKnob();
    disabled->setValue (1.0, juce::dontSendNotification);
    disabled->setEnabled (false);

    const auto bright = brightness (colourAt (render (*enabled), pixelAt (*enabled, 1.0f, 0.5f)));
    const auto faint = brightness (colourAt (render (*disabled), pixelAt (*disabled, 1.0f, 0.5f)));
    // The disabled pointer has to fall between two limits: bright enough to be found at the value,
    // yet at least 60 below the enabled one.
    EXPECT_GT (bright, 230.0f);
    EXPECT_GT (faint, 90.0f);
    EXPECT_LT (faint, bright - 60.0f);
}

// A cap picture like the machine knob's: a grey disc with a white pointer at 12 o'clock.
hyui::Knob::CapPicture makeCap()
{
    // Starts out transparent, so only the disc and pointer cover what lies beneath. The disc spans
    // 10 to 190 on both axes, centred on 100, and the pointer runs from y 20 down to that centre.
    // The returned 180 and (100, 100) match the disc's diameter and centre.
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xff303030));
    g.fillEllipse (10.0f, 10.0f, 180.0f, 180.0f);
    g.setColour (juce::Colours::white);
    g.fillRect (94.0f, 20.0f, 12.0f, 80.0f);
    return { image, 0.0f, 180.0f, { 100.0f, 100.0f } };
}

// An opaque black disc filling the picture, larger than the cap's, so it changes what shows around
// and through the cap.
hyui::Knob::ShadowPicture makeShadow()
{
    juce::Image image (juce::Image::ARGB, 300, 300, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::black);
    g.fillEllipse (0.0f, 0.0f, 300.0f, 300.0f);
    return { image, 300.0f, { 150.0f, 150.0f } };
}

struct CapCase
{
    const char* name;
    bool inactive;
    bool withShadow;
    float value;
    float pointerAt; // proportion of the travel where the pointer shows
};

TEST (Knob, CapPictureTurnsItsPointerToTheValue)
{
    // The last row has value 1 but its pointer at 0.5: an inactive cap rests at 12 o'clock
    // whatever the value is.
    const CapCase cases[] = {
        { "at the start", false, true, 0.0f, 0.0f },
        { "at the end", false, true, 1.0f, 1.0f },
        { "at a quarter, no shadow", false, false, 0.25f, 0.25f },
        { "inactive", true, true, 1.0f, 0.5f },
    };

    for (const auto& c : cases)
    {
        auto knob = makeBigKnob();
        knob->cap = makeCap();
        knob->shadowPicture = c.withShadow ? makeShadow() : hyui::Knob::ShadowPicture {};
        knob->inactive = c.inactive;
        knob->setValue (c.value, juce::dontSendNotification);
        const auto image = render (*knob);
        saveForReview (image, juce::String ("knob cap ") + c.name);

        const auto pointer = colourAt (image, pixelAt (*knob, c.pointerAt, 0.55f));
        // Half a turn away at the same radius there must be only dark cap: its grey 0x30 is 48,
        // below the limit of 60. The angle is built by hand because that point may lie outside the
        // dial's travel.
        const auto opposite = colourAt (image, pixelAtAngle (*knob, bigKnobDial().angleOf (c.pointerAt) + MathConstants<float>::pi, 0.55f));
        // An inactive knob draws both pictures at alpha 0x59, about 0.35. The window is first
        // darkened by the black shadow, then the white pointer is laid over it, in that order.
        const auto expected = c.inactive ? over (over (palette::windowFill, juce::Colour (0x59000000)), juce::Colour (0x59ffffff)) : palette::white;
        EXPECT_TRUE (near (pointer, expected, 12)) << c.name;
        EXPECT_LT (brightness (opposite), 60.0f) << c.name;
    }
}

TEST (Knob, CachesAreRebuiltOnlyWhenSizeOrPixelScaleChange)
{
    auto pictured = makeBigKnob();
    pictured->cap = makeCap();
    pictured->shadowPicture = makeShadow();
    auto vector = makeBigKnob();

    struct Step
    {
        int width, height;
        float pixelScale;
        int picturedBuilds, vectorBuilds;
    };

    // The counts are running totals, so the order of rows matters. A change costs two builds with
    // pictures and one without; size changes in row three, pixel scale alone in row five. The
    // repeated rows show that an unchanged redraw builds nothing.
    const Step steps[] = {
        { 264, 384, 1.0f, 2, 1 },
        { 264, 384, 1.0f, 2, 1 },
        { 132, 192, 1.0f, 4, 2 },
        { 132, 192, 1.0f, 4, 2 },
        { 132, 192, 2.0f, 6, 3 },
        { 132, 192, 2.0f, 6, 3 },
    };

    for (const auto& step : steps)
    {
        for (auto* knob : { pictured.get(), vector.get() })
        {
            knob->setSize (step.width, step.height);
            render (*knob, step.pixelScale);
        }

        EXPECT_EQ (pictured->cacheBuilds(), step.picturedBuilds) << step.width << " at " << step.pixelScale;
        EXPECT_EQ (vector->cacheBuilds(), step.vectorBuilds) << step.width << " at " << step.pixelScale;
    }
}

TEST (Knob, ShowsTheValueTextOrItsReplacement)
{
    auto plain = makeBigKnob();
    plain->setValue (0.5, juce::dontSendNotification);
    auto replaced = makeBigKnob();
    replaced->setValue (0.5, juce::dontSendNotification);
    replaced->valueToText = [] (double) { return juce::String ("1/8 D"); };
    // Gets the same text through the slider's own text function. An identical picture shows that
    // the replacement is drawn in the same place and style, and the plain knob shows that the
    // comparison can tell texts apart.
    auto reference = makeBigKnob();
    reference->setValue (0.5, juce::dontSendNotification);
    reference->textFromValueFunction = [] (double) { return juce::String ("1/8 D"); };

    EXPECT_FALSE (sameImage (render (*plain), render (*replaced)));
    EXPECT_TRUE (sameImage (render (*reference), render (*replaced)));
}
} // namespace
