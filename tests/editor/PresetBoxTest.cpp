/*
 * Drives a preset box through its mouse handler and its public fields. Mouse releases are built by
 * hand and the callbacks count what they cause; the drawing tests compare rendered pixels. The box
 * is 300 x 30 throughout, and the click zones and sample points follow from that size.
 */
#include "Rendering.h"
#include "editor/PresetBox.h"

using namespace rendering;

namespace
{
// The box's callbacks hold a reference to this record, so it must be declared before the box and
// outlive it.
struct Clicks
{
    juce::Array<int> steps;
    int menus = 0;
};

std::unique_ptr<hyui::PresetBox> makeBox (Clicks& clicks)
{
    auto box = std::make_unique<hyui::PresetBox>();
    box->name = "Large Hall";
    box->setSize (300, 30);
    box->onStep = [&clicks] (int step) { clicks.steps.add (step); };
    box->onOpenMenu = [&clicks] { ++clicks.menus; };
    return box;
}

// Calls the handler directly, without a window or a real mouse. The event claims that the button
// went down in the middle, at (150, 15), so the zone found must come from the release point.
void releaseAt (hyui::PresetBox& box, juce::Point<int> point)
{
    const auto position = point.toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f,
                                  0.0f, 0.0f, &box, &box, now, { 150.0f, 15.0f }, now, 1, false);
    box.mouseUp (event);
}

struct ZoneCase
{
    juce::Point<int> release;
    int step; // 0 for none
    int menus;
};

// Each arrow owns a square of side H at its end. Columns 0 to 29 step back, 30 to 270 open the
// menu and 271 to 299 step forward, so both border columns, H and W - H, belong to the middle. A
// release outside the box does nothing.
TEST (PresetBox, ArrowsStepAndTheMiddleOpensTheMenu)
{
    // W = 300, H = 30.
    const ZoneCase cases[] = {
        { { 0, 15 }, -1, 0 },   { { 29, 15 }, -1, 0 },  { { 30, 15 }, 0, 1 },  { { 150, 0 }, 0, 1 },
        { { 270, 29 }, 0, 1 },  { { 271, 15 }, 1, 0 },  { { 299, 15 }, 1, 0 }, { { 300, 15 }, 0, 0 },
        { { -1, 15 }, 0, 0 },   { { 150, -1 }, 0, 0 },  { { 150, 30 }, 0, 0 },
    };

    for (const auto& c : cases)
    {
        Clicks clicks;
        auto box = makeBox (clicks);
        releaseAt (*box, c.release);
        // The count is checked as well as the value, so a click that steps twice fails.
        EXPECT_EQ (clicks.steps.size(), c.step == 0 ? 0 : 1) << c.release.toString();
        EXPECT_EQ (clicks.steps.isEmpty() ? 0 : clicks.steps[0], c.step) << c.release.toString();
        EXPECT_EQ (clicks.menus, c.menus) << c.release.toString();
    }
}

// One release falls in each zone. Nothing is asserted: the test passes if the handler copes with
// unset callbacks.
TEST (PresetBox, ClicksWithoutCallbacksDoNothing)
{
    hyui::PresetBox box;
    box.setSize (300, 30);
    releaseAt (box, { 5, 15 });
    releaseAt (box, { 150, 15 });
    releaseAt (box, { 295, 15 });
}

TEST (PresetBox, ModifiedPresetReadsItsNameWithAnAsterisk)
{
    Clicks clicks;
    auto modified = makeBox (clicks);
    modified->modified = true;
    auto spelledOut = makeBox (clicks);
    spelledOut->name = "Large Hall *";
    const auto image = render (*modified);
    saveForReview (image, "preset box modified");

    EXPECT_TRUE (sameImage (image, render (*spelledOut)));
    EXPECT_FALSE (sameImage (image, render (*makeBox (clicks))));
}

TEST (PresetBox, ArrowsSitInTheirSquares)
{
    Clicks clicks;
    auto box = makeBox (clicks);
    // Without a name the middle stays empty, so column 150 must show the bare fill. The arrow
    // columns mirror each other: 17 + 282 = 299.
    box->name = {};
    const auto image = render (*box);

    // Each triangle's middle: 2 pixels inward from its tip at about 0.6 H from the end.
    EXPECT_TRUE (near (image.getPixelAt (17, 14), hyui::palette::labelGrey));
    EXPECT_TRUE (near (image.getPixelAt (282, 14), hyui::palette::labelGrey));
    EXPECT_TRUE (near (image.getPixelAt (150, 14), hyui::palette::windowFill));
}

TEST (PresetBox, LongNamesAreNotShortenedWithAnEllipsis)
{
    Clicks clicks;
    auto box = makeBox (clicks);
    box->name = "A very long preset name that will never fit in the box";
    // The area sampled below spans columns 255 to 266, just short of the right arrow's zone, which
    // begins after 270.
    const auto image = render (*box);
    saveForReview (image, "preset box long name");

    // The name's glyphs run right up to the arrow zone instead of ending in three dots
    // followed by empty space.
    EXPECT_GT (brightness (brightestIn (image, { 255, 5, 12, 20 })), 150.0f);
}
} // namespace
