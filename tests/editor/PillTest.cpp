/*
 * Renders pills and locks off screen and compares single pixels, or whole images, with expected
 * colours. The tables pair a set-up function with the colour it must lead to, and a fresh control
 * is made for each row so that no state carries over. Expected colours that result from blending
 * are computed with the same helpers throughout, from palette colours and an opacity. The pixel
 * positions belong to the sizes and scales set in the make functions, so changing those moves what
 * is being sampled.
 */
#include "Rendering.h"
#include "editor/Lock.h"
#include "editor/Pill.h"

#include <functional>

using namespace rendering;
namespace palette = hyui::palette;

namespace
{
// A 100 x 32 pill at scale 1 has the face (1.7, 1.7, 96.6, 28.6).
constexpr float faceTop = 1.7f;
constexpr float faceHeight = 28.6f;

// The size is in pixels and the scale is set separately, so the two must be changed together to
// keep the proportions: 200 x 64 at scale 2 is the default pill doubled.
std::unique_ptr<hyui::Pill> makePill (int width = 100, int height = 32, float scale = 1.0f)
{
    auto pill = std::make_unique<hyui::Pill>();
    pill->text = "REVERB";
    pill->onColour = palette::amber;
    pill->scale = scale;
    pill->setSize (width, height);
    return pill;
}

// The two colours belong to the face's upper and lower ends; the test blends between them for the
// rows it samples.
struct FaceCase
{
    const char* name;
    std::function<void (hyui::Pill&)> setUp;
    juce::Colour top;
    juce::Colour bottom;
};

TEST (Pill, FaceShadesFromTopToBottomInEachState)
{
    // The rows also fix which state wins. Disabling cancels the hover shade, and neverLit keeps a
    // pill that is on in its resting colours while still letting a press darken it.
    const FaceCase cases[] = {
        { "at rest", [] (hyui::Pill&) {}, juce::Colour (0xff40434a), juce::Colour (0xff1d1f23) },
        { "hovered", [] (hyui::Pill& p) { p.setState (juce::Button::buttonOver); }, juce::Colour (84, 87, 93), juce::Colour (53, 55, 58) },
        { "pressed", [] (hyui::Pill& p) { p.setState (juce::Button::buttonDown); }, juce::Colour (42, 46, 53), juce::Colour (3, 6, 10) },
        { "hovered while disabled", [] (hyui::Pill& p) { p.setEnabled (false); p.setState (juce::Button::buttonOver); }, juce::Colour (0xff40434a), juce::Colour (0xff1d1f23) },
        { "lit amber", [] (hyui::Pill& p) { p.setToggleState (true, juce::dontSendNotification); }, juce::Colour (246, 197, 124), juce::Colour (193, 135, 47) },
        { "lit blue", [] (hyui::Pill& p) { p.onColour = palette::blue; p.setToggleState (true, juce::dontSendNotification); }, juce::Colour (146, 223, 250), juce::Colour (73, 166, 198) },
        { "on but never lit", [] (hyui::Pill& p) { p.neverLit = true; p.setToggleState (true, juce::dontSendNotification); }, juce::Colour (0xff40434a), juce::Colour (0xff1d1f23) },
        { "pressed, never lit", [] (hyui::Pill& p) { p.neverLit = true; p.setToggleState (true, juce::dontSendNotification); p.setState (juce::Button::buttonDown); }, juce::Colour (42, 46, 53), juce::Colour (3, 6, 10) },
    };

    for (const auto& c : cases)
    {
        auto pill = makePill();
        c.setUp (*pill);
        const auto image = render (*pill);
        saveForReview (image, juce::String ("pill ") + c.name);

        for (const auto row : { 6, 15, 26 })
        {
            // Adding 0.5 takes the middle of the pixel row. Row 15 gives (15.5 - 1.7) / 28.6 =
            // 0.48, so almost an even mix of the two colours; rows 6 and 26 give 0.17 and 0.87.
            const auto proportion = (static_cast<float> (row) + 0.5f - faceTop) / faceHeight;
            // Column 92 lies near the right end of the face, which stops at 1.7 + 96.6 = 98.3.
            EXPECT_TRUE (near (image.getPixelAt (92, row), between (c.top, c.bottom, proportion))) << c.name << ", row " << row;
        }
    }
}

struct SpotCase
{
    const char* name;
    std::function<void (hyui::Pill&)> setUp;
    juce::Point<int> spot;
    juce::Colour expected;
};

void lightUp (hyui::Pill& pill)
{
    pill.setToggleState (true, juce::dontSendNotification);
}

TEST (Pill, LedMarkerAndWellShowAtTheirPlaces)
{
    // In a well, the shadow colour at alpha 140 of 255, about 55%, lies over the window's fill.
    const auto wellColour = over (palette::windowFill, palette::shadow.withAlpha (static_cast<juce::uint8> (140)));
    // The marker and the well are expected in the same colour whether the pill is lit or not.
    // Without a well, column 2 would already be face, which starts at 1.7, so the well rows also
    // show that the face is drawn further in.
    const SpotCase cases[] = {
        { "lit LED", [] (hyui::Pill& p) { p.hasLed = true; lightUp (p); }, { 15, 15 }, juce::Colour (0xfffffbf0) },
        { "dark LED", [] (hyui::Pill& p) { p.hasLed = true; }, { 15, 15 }, juce::Colour (0xff0d0e10) },
        { "marker", [] (hyui::Pill& p) { p.markerShown = true; p.markerColour = palette::blue; }, { 83, 15 }, juce::Colour (138, 221, 250) },
        { "marker on a lit pill", [] (hyui::Pill& p) { p.markerShown = true; p.markerColour = palette::blue; lightUp (p); }, { 83, 15 }, juce::Colour (138, 221, 250) },
        { "well", [] (hyui::Pill& p) { p.inWell = true; }, { 2, 15 }, wellColour },
        { "lit in a well", [] (hyui::Pill& p) { p.inWell = true; lightUp (p); }, { 2, 15 }, wellColour },
    };

    for (const auto& c : cases)
    {
        auto pill = makePill();
        c.setUp (*pill);
        const auto image = render (*pill);
        saveForReview (image, juce::String ("pill ") + c.name);
        EXPECT_TRUE (near (image.getPixelAt (c.spot.x, c.spot.y), c.expected)) << c.name;
    }
}

TEST (Pill, LitLedGlowsAroundIt)
{
    // The two pills differ in nothing but the LED. The colour under the glow is therefore measured
    // from the second one and need not be worked out from the face's shading.
    auto withLed = makePill();
    withLed->hasLed = true;
    lightUp (*withLed);
    auto withoutLed = makePill();
    lightUp (*withoutLed);

    // 6.5 pixels above the LED's centre: outside the LED and its ring, inside the glow.
    const auto face = render (*withoutLed).getPixelAt (15, 9);
    // At this distance the glow is white at alpha 115 of 255, about 45%.
    const auto glow = over (face, palette::white.withAlpha (static_cast<juce::uint8> (115)));
    EXPECT_TRUE (near (render (*withLed).getPixelAt (15, 9), glow));
}

// The flag tells whether the text is darker or lighter than the face, which decides which extreme
// pixel the test looks for.
struct TextCase
{
    const char* name;
    std::function<void (hyui::Pill&)> setUp;
    bool textIsDark;
    juce::Colour expected;
    int tolerance;
};

TEST (Pill, TextColourFollowsTheState)
{
    // Text pixels at scale 2 are solid in the middle of each stroke.
    const auto restingFaceMiddle = between (juce::Colour (0xff40434a), juce::Colour (0xff1d1f23), 0.5f);
    // Disabled text is translucent, so its expected colour includes the face behind it. That face
    // changes from row to row while the expectation uses its middle shade, and this row has the
    // wider tolerance of 8.
    const TextCase cases[] = {
        { "lit", lightUp, true, juce::Colour (60, 42, 14), 6 },
        { "unlit", [] (hyui::Pill&) {}, false, juce::Colour (0xffe6eaef), 6 },
        { "disabled", [] (hyui::Pill& p) { p.setEnabled (false); }, false, over (restingFaceMiddle, palette::dim.withAlpha (static_cast<juce::uint8> (191))), 8 },
        { "never lit", [] (hyui::Pill& p) { p.neverLit = true; lightUp (p); }, false, juce::Colour (0xffe6eaef), 6 },
    };

    for (const auto& c : cases)
    {
        auto pill = makePill (200, 64, 2.0f);
        c.setUp (*pill);
        const auto image = render (*pill);
        saveForReview (image, juce::String ("pill text ") + c.name);
        const juce::Rectangle<int> textArea { 50, 20, 100, 24 };
        // Smoothed edges of the letters are mixes of text and face, so the most extreme pixel in
        // the area is the one that shows the text's own colour.
        const auto seen = c.textIsDark ? darkestIn (image, textArea) : brightestIn (image, textArea);
        EXPECT_TRUE (near (seen, c.expected, c.tolerance)) << c.name;
    }
}

// The toggle state stands for front. Because neverLit is set, turning the button on swaps the text
// for altText and leaves the face grey.
std::unique_ptr<hyui::Pill> makeOutputsButton (bool front)
{
    auto pill = makePill (106, 42);
    pill->text = "REAR";
    pill->altText = "FRONT";
    pill->onColour = palette::labelGrey;
    pill->neverLit = true;
    pill->inWell = true;
    pill->setToggleState (front, juce::dontSendNotification);
    return pill;
}

// The reference for the outputs button: same size and well, but switched off and with its text set
// directly.
std::unique_ptr<hyui::Pill> makePlainButton (const juce::String& text)
{
    auto pill = makePill (106, 42);
    pill->text = text;
    pill->inWell = true;
    return pill;
}

TEST (Pill, OutputsButtonReadsRearOrFrontOnTheGreyFace)
{
    const auto rear = render (*makeOutputsButton (false));
    const auto front = render (*makeOutputsButton (true));
    saveForReview (front, "pill outputs front");

    // Comparing whole images shows that nothing but the wording depends on the toggle state or on
    // the extra settings. The check that rear and front differ rules out a match of two pictures
    // without text.
    EXPECT_TRUE (sameImage (rear, render (*makePlainButton ("REAR"))));
    EXPECT_TRUE (sameImage (front, render (*makePlainButton ("FRONT"))));
    EXPECT_FALSE (sameImage (rear, front));
}

TEST (Pill, NarrowButtonInAWellGetsNoFace)
{
    auto pill = makePill (6, 42);
    // In a well the face is drawn further in from both sides, and 6 pixels leave no width for it.
    // Half way down, the resting grey would be about (47, 49, 55), well above the limit of 20.
    pill->inWell = true;
    const auto image = render (*pill);

    // The face clamps to zero width: the middle shows the well, not the grey face.
    EXPECT_LT (brightness (image.getPixelAt (3, 21)), 20.0f);
}

// At scale 2, 52 pixels make a lock of 26 units, with its centre line at x = 26. The sample points
// in the test depend on this size.
std::unique_ptr<hyui::Lock> makeLock (bool locked)
{
    auto lock = std::make_unique<hyui::Lock>();
    lock->scale = 2.0f;
    lock->setSize (52, 52);
    lock->setToggleState (locked, juce::dontSendNotification);
    return lock;
}

TEST (Lock, ShackleClosesOverTheBodyWhenLocked)
{
    const auto gold = juce::Colour (0xffffd27a);
    // An open lock is drawn in the label grey at alpha 191 of 255, about 75%, so the window's fill
    // shows through.
    const auto grey = over (palette::windowFill, palette::labelGrey.withAlpha (static_cast<juce::uint8> (191)));

    const auto locked = render (*makeLock (true));
    saveForReview (locked, "lock locked");
    EXPECT_TRUE (near (locked.getPixelAt (20, 30), gold)) << "body";
    EXPECT_TRUE (near (locked.getPixelAt (25, 15), gold)) << "shackle over the body's centre";
    // The keyhole is seen as the window's fill inside the gold body, just below the middle of the
    // lock.
    EXPECT_TRUE (near (locked.getPixelAt (25, 32), palette::windowFill)) << "keyhole";

    const auto open = render (*makeLock (false));
    saveForReview (open, "lock open");
    EXPECT_TRUE (near (open.getPixelAt (20, 30), grey)) << "body";
    EXPECT_TRUE (near (open.getPixelAt (31, 15), grey)) << "shackle moved to the right";
    // This is the pixel that was gold when locked. Together with the grey one 6 pixels further
    // right, it tells a shackle that has moved from one that has merely changed colour.
    EXPECT_TRUE (near (open.getPixelAt (25, 15), palette::windowFill)) << "nothing over the body's centre";

    auto hovered = makeLock (false);
    // The hover state is set directly, so no mouse is needed. The body then takes the bright
    // colour at full strength in place of the translucent grey.
    hovered->setState (juce::Button::buttonOver);
    EXPECT_TRUE (near (render (*hovered).getPixelAt (20, 30), palette::bright));
}
} // namespace
