/*
 * Opens the real editor on a real processor and checks its layout, opening size, size menu, logo
 * area and look. The layout tests mostly resize one window, paint its controls alone and compare
 * the pixels they cover, so they judge what is drawn as well as the bounds. The areas of texts,
 * lights, labels and values come from two paintings, one with that part blanked, and the rectangle
 * where they differ. Those helpers put back what they change, which lets the loops over widths and
 * programs keep using the same window.
 */
#include "EditorRig.h"
#include "Rendering.h"
#include "editor/Layout.h"
#include "editor/X11Host.h"
#include "editor/Palette.h"
#include "state/StateProperties.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

using editorrig::EditorRig;

namespace
{
constexpr int windowWidths[] = { 500, 1000, 1500 };

// Taken from the window's present width, so it has to be read again after each resize.
float scaleOf (const EditorRig& rig) { return static_cast<float> (rig.editor->getWidth()) / hyui::layout::baseWidth; }

// Multiplying before dividing matters in whole numbers, as 650 / 1000 alone would be 0. The three
// test widths divide evenly, giving heights of 325, 650 and 975.
void openAtWidth (EditorRig& rig, int width) { rig.editor->setSize (width, width * 650 / 1000); }

// The window's controls: every direct child that carries an ID.
std::vector<juce::Component*> controlsOf (HalyardEditor& editor)
{
    std::vector<juce::Component*> controls;
    for (auto* child : editor.getChildren())
        if (child->getComponentID().isNotEmpty())
            controls.push_back (child);
    return controls;
}

// A control painted on its own over nothing.
juce::Image paintAlone (juce::Component& control)
{
    // The image starts out transparent, so a pixel with any alpha is one the control painted.
    juce::Image image (juce::Image::ARGB, control.getWidth(), control.getHeight(), true);
    juce::Graphics g (image);
    // The flag makes the painting ignore the component's own alpha level.
    control.paintEntireComponent (g, true);
    return image;
}

// The smallest rectangle holding every selected pixel.
template <typename Selected>
juce::Rectangle<int> boundsOfPixels (const juce::Image& image, Selected selected)
{
    // The edges start inside out, so the first selected pixel sets all four. Right and bottom are
    // exclusive: a single pixel at (3, 4) gives left 3, right 4 and a width of 1. With nothing
    // selected right stays 0 and the result is an empty rectangle at the origin.
    auto left = image.getWidth(), top = image.getHeight(), right = 0, bottom = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (selected (x, y))
            {
                left = std::min (left, x);
                top = std::min (top, y);
                right = std::max (right, x + 1);
                bottom = std::max (bottom, y + 1);
            }
    return right > left ? juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom) : juce::Rectangle<int>();
}

// What a control's painting covers, in the window's coordinates.
juce::Rectangle<int> drawnArea (juce::Component& control)
{
    const auto image = paintAlone (control);
    // Adding the position moves the area into the window's coordinates; an area with nothing drawn
    // is moved too but stays empty.
    return boundsOfPixels (image, [&] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 0; }) + control.getPosition();
}

// Where two paintings of a control differ, in the control's coordinates.
juce::Rectangle<int> changedArea (const juce::Image& before, const juce::Image& after)
{
    // Only the first image's size is walked, so both paintings must be made at the same control
    // size.
    return boundsOfPixels (before, [&] (int x, int y) { return before.getPixelAt (x, y) != after.getPixelAt (x, y); });
}

// The panel a control is drawn on, if it sits on one.
std::optional<juce::Rectangle<float>> panelOf (const juce::String& control)
{
    namespace layout = hyui::layout;
    // These lists have to follow the layout: a control missing from both is expected to stay clear
    // of both panels. The rectangles returned are in unscaled layout units, so a caller multiplies
    // them by the window's scale.
    const juce::StringArray onMachinePanel { "knob0", "knob1", "knob2", "knob3" };
    const juce::StringArray onExtrasPanel { "duck", "lowcut", "highcut", "preplus", "width", "presync" };
    if (onMachinePanel.contains (control))
        return layout::machinePanel();
    if (onExtrasPanel.contains (control))
        return layout::extrasPanel();
    return {};
}

TEST (EditorLayout, EveryControlIsDrawnInsideTheWindowAndOnItsOwnPanelOnly)
{
    EditorRig rig;
    rig.open();

    for (const auto width : windowWidths)
    {
        openAtWidth (rig, width);
        const auto scale = scaleOf (rig);
        const auto machinePanel = hyui::layout::machinePanel() * scale;
        const auto extrasPanel = hyui::layout::extrasPanel() * scale;

        for (auto* control : controlsOf (*rig.editor))
        {
            const auto id = control->getComponentID();
            const auto drawn = drawnArea (*control).toFloat();
            EXPECT_TRUE (rig.editor->getLocalBounds().contains (control->getBounds())) << id << " at " << width;
            // An empty area intersects nothing, so without this check a control that draws nothing
            // would pass as being off the panels.
            EXPECT_FALSE (drawn.isEmpty()) << id << " at " << width;

            if (const auto panel = panelOf (id))
            {
                EXPECT_TRUE ((*panel * scale).contains (drawn)) << id << " drawn at " << drawn.toString() << " at " << width;
            }
            else
            {
                EXPECT_FALSE (drawn.intersects (machinePanel) || drawn.intersects (extrasPanel)) << id << " at " << width;
            }
        }
    }
}

TEST (EditorLayout, NoTwoControlsDrawOverEachOther)
{
    EditorRig rig;
    rig.open();

    for (const auto width : windowWidths)
    {
        openAtWidth (rig, width);
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> drawn;
        for (auto* control : controlsOf (*rig.editor))
            drawn.emplace_back (control->getComponentID(), drawnArea (*control));

        // Starting at i + 1 checks each pair once and never a control against itself. Areas that
        // merely share an edge do not count as intersecting.
        for (size_t i = 0; i < drawn.size(); ++i)
            for (size_t j = i + 1; j < drawn.size(); ++j)
                EXPECT_FALSE (drawn[i].second.intersects (drawn[j].second)) << drawn[i].first << " and " << drawn[j].first << " at " << width;
    }
}

// Each size rounds to whole pixels on its own, so an edge may lie a pixel off its true place at
// either size; the edge of a painting may lie one antialiased pixel further.
testing::AssertionResult scaledFrom (juce::Rectangle<int> seen, juce::Rectangle<int> atHundredPercent, float factor, float painting = 0.0f)
{
    const auto expected = atHundredPercent.toFloat() * factor;
    const auto off = juce::jmax (std::abs (seen.getX() - expected.getX()), std::abs (seen.getY() - expected.getY()),
                                 std::abs (seen.getRight() - expected.getRight()), std::abs (seen.getBottom() - expected.getBottom()));
    // An error in the 100 % rectangle is multiplied along with it, while one in the seen rectangle
    // counts once. At factor 1.5 an edge may thus be 1 + 1.5 = 2.5 pixels off, or 3.5 when
    // painting is 1.
    if (off <= 1.0f + factor + painting)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << seen.toString() << " is not " << expected.toString();
}

TEST (EditorLayout, EverySizeIsTheHundredPercentWindowScaled)
{
    EditorRig rig;
    rig.open();

    // The reference is taken before the first resize, while the window still has the 1000 pixel
    // width it opens with when none is stored. IDs are the keys, so two controls sharing one would
    // overwrite each other's entry.
    std::map<juce::String, juce::Rectangle<int>> boundsAtHundred, drawnAtHundred;
    for (auto* control : controlsOf (*rig.editor))
    {
        boundsAtHundred[control->getComponentID()] = control->getBounds();
        drawnAtHundred[control->getComponentID()] = drawnArea (*control);
    }

    for (const auto width : windowWidths)
    {
        openAtWidth (rig, width);
        const auto factor = static_cast<float> (width) / 1000.0f;
        for (auto* control : controlsOf (*rig.editor))
        {
            const auto id = control->getComponentID();
            // The balance fader keeps a thumb's room at each end; its track is checked on its own.
            if (id != "balance")
            {
                EXPECT_TRUE (scaledFrom (control->getBounds(), boundsAtHundred[id], factor)) << id << " at " << width;
            }
            EXPECT_TRUE (scaledFrom (drawnArea (*control), drawnAtHundred[id], factor, 1.0f)) << id << " drawn at " << width;
        }
        // The window's width in pixels is ten times its percentage, so 1500 must read as 150 %.
        EXPECT_EQ (rig.control<hyui::Pill> ("windowSize").text, juce::String (width / 10) + " %");
    }
}

TEST (EditorLayout, TheBalanceFadersEndsFallOnThePanelsTrackAtEverySize)
{
    EditorRig rig;
    rig.open();
    auto& fader = rig.control<hyui::Fader> ("balance");

    for (const auto width : windowWidths)
    {
        openAtWidth (rig, width);
        const auto track = hyui::layout::balanceTrack();
        const auto scale = scaleOf (rig);
        // The fader reports positions within itself, so its own x is added to reach window
        // coordinates. The track is in layout units and is scaled to match.
        EXPECT_NEAR (fader.getX() + fader.getPositionOfValue (fader.getMinimum()), track.x1 * scale, 1.0) << width;
        EXPECT_NEAR (fader.getX() + fader.getPositionOfValue (fader.getMaximum()), track.x2 * scale, 1.0) << width;
        EXPECT_NEAR (fader.getBounds().toFloat().getCentreY(), track.cy * scale, 1.0) << width;
    }
}

// Where a pill's text shows, in the pill's coordinates: the pixels that change when it goes.
juce::Rectangle<int> textArea (hyui::Pill& pill)
{
    const auto withText = paintAlone (pill);
    // Both texts are blanked, so it does not matter which of them the pill is showing. The setters
    // put them back when the function ends, which is after the second painting has been made.
    const juce::ScopedValueSetter<juce::String> noText (pill.text, {}), noAltText (pill.altText, {});
    return changedArea (withText, paintAlone (pill));
}

// How wide a pill's text shows with room to spare: on the same pill made three times as wide.
int textWidthWithRoomToSpare (hyui::Pill& pill)
{
    const auto bounds = pill.getBounds();
    // Only the width grows, so a text that was squeezed or cut short for lack of room comes out
    // wider here than on the pill's real face.
    pill.setSize (3 * bounds.getWidth(), bounds.getHeight());
    const auto width = textArea (pill).getWidth();
    pill.setBounds (bounds);
    return width;
}

juce::Rectangle<int> ledArea (hyui::Pill& pill)
{
    // The text is gone from both paintings, so a text that shifts when the light goes cannot be
    // counted as part of the light.
    const juce::ScopedValueSetter<juce::String> noText (pill.text, {}), noAltText (pill.altText, {});
    const auto withLed = paintAlone (pill);
    // Set only after the first painting, which needs the light as it is.
    const juce::ScopedValueSetter<bool> noLed (pill.hasLed, false);
    return changedArea (withLed, paintAlone (pill));
}

TEST (EditorLayout, EveryPillsTextFitsOnItsFaceBesideItsLight)
{
    EditorRig rig;
    rig.open();

    for (const auto width : windowWidths)
    {
        openAtWidth (rig, width);
        // The rim to keep free is two layout units, rounded to whole pixels at each window size.
        const auto rim = juce::roundToInt (2.0f * scaleOf (rig));
        for (auto* control : controlsOf (*rig.editor))
        {
            auto* pill = dynamic_cast<hyui::Pill*> (control);
            if (pill == nullptr)
                continue;

            const auto wasOn = pill->getToggleState();
            for (const auto on : { false, true })
            {
                // The state is set without a notification, so no listener hears of it and only the
                // pill's look changes. Both states are tried because the text shown may differ
                // between them.
                pill->setToggleState (on, juce::dontSendNotification);
                const auto text = textArea (*pill);
                const auto what = pill->getComponentID() + (on ? " on" : " off") + " at " + juce::String (width);
                EXPECT_TRUE (pill->getLocalBounds().reduced (rim).contains (text)) << what << ": " << text.toString();
                // The measured width must match the one with ample room to within a pixel. Fitting
                // on the face is not enough, since a shortened text would fit as well.
                EXPECT_NEAR (text.getWidth(), textWidthWithRoomToSpare (*pill), 1) << what << ": the whole text shows";
                if (pill->hasLed)
                {
                    EXPECT_FALSE (text.intersects (ledArea (*pill))) << what;
                }
            }
            // The pill goes back to its first state, because the same window serves the next
            // width.
            pill->setToggleState (wasOn, juce::dontSendNotification);
        }
    }
}

// Where a knob's label shows, in the knob's coordinates.
juce::Rectangle<int> labelArea (hyui::Knob& knob)
{
    const auto withLabel = paintAlone (knob);
    const juce::ScopedValueSetter<juce::String> noLabel (knob.label, {});
    return changedArea (withLabel, paintAlone (knob));
}

// Where a knob's value shows, or the fixed text an inactive knob shows instead.
juce::Rectangle<int> valueArea (hyui::Knob& knob)
{
    const auto withValue = paintAlone (knob);
    // An empty result from the formatter and an empty fixed text together cover both things a knob
    // can show here. The knob's value is the same in both paintings, so its dial adds nothing to
    // the difference.
    const juce::ScopedValueSetter<std::function<juce::String (double)>> noValue (knob.valueToText, [] (double) { return juce::String(); });
    const juce::ScopedValueSetter<juce::String> noFixedText (knob.fixedText, {});
    return changedArea (withValue, paintAlone (knob));
}

TEST (EditorLayout, EveryKnobsLabelAndValueFitAboveAndBelowItsDialInEveryProgram)
{
    EditorRig rig;
    rig.open();

    for (const auto width : windowWidths)
    {
        openAtWidth (rig, width);
        for (int program = 0; program < 6; ++program)
        {
            rig.set ("program", static_cast<float> (program));
            // Comes before any knob is read, so that the waiting messages and the refresh tick
            // have run with the new program.
            rig.settle();
            for (auto* control : controlsOf (*rig.editor))
            {
                auto* knob = dynamic_cast<hyui::Knob*> (control);
                if (knob == nullptr)
                    continue;

                const auto geo = knob->geometry();
                // The dial's edges are rounded to whole pixels, in the knob's own coordinates. A
                // rectangle's bottom is exclusive, so a label ending at dialTop still leaves the
                // dial's first row free.
                const auto dialTop = juce::roundToInt (geo.centre.y - geo.radius);
                const auto dialBottom = juce::roundToInt (geo.centre.y + geo.radius);
                // Keeps one pixel column free on the left and right, and nothing at the top and
                // bottom.
                const auto inside = knob->getLocalBounds().reduced (1, 0);
                const auto what = knob->getComponentID() + " in program " + juce::String (program) + " at " + juce::String (width);

                if (knob->label.isNotEmpty())
                {
                    const auto area = labelArea (*knob);
                    EXPECT_TRUE (inside.contains (area)) << what << ": label at " << area.toString();
                    EXPECT_LE (area.getBottom(), dialTop) << what;
                }

                // With no text below the dial valueArea would be empty with its top at 0, and the
                // check against dialBottom would fail for no reason.
                if (knob->inactive && knob->fixedText.isEmpty())
                    continue;

                const auto value = knob->getValue();
                // The two ends of the range stand in for the values between them. They are set
                // without a notification, so the parameter behind the knob is not moved.
                for (const auto end : { knob->getMinimum(), knob->getMaximum() })
                {
                    knob->setValue (end, juce::dontSendNotification);
                    const auto area = valueArea (*knob);
                    EXPECT_TRUE (inside.contains (area)) << what << ": value " << end << " at " << area.toString();
                    EXPECT_GE (area.getY(), dialBottom) << what << ": value " << end;
                }
                // Restored for the programs and widths still to come.
                knob->setValue (value, juce::dontSendNotification);
            }
        }
    }
}

TEST (EditorSize, OpensAtTheStoredWidthWhenItIsFrom500To2000)
{
    // A void value stands for no stored width. 499 and 2001 lie just outside the range and give
    // the default size, while 500 and 2000 are still accepted. The height is cut to whole pixels:
    // 750 * 0.65 = 487.5 becomes 487.
    const std::pair<juce::var, juce::Point<int>> cases[] = {
        { {}, { 1000, 650 } },  { 499, { 1000, 650 } }, { 500, { 500, 325 } },
        { 750, { 750, 487 } },  { 2000, { 2000, 1300 } }, { 2001, { 1000, 650 } },
    };

    for (const auto& [stored, size] : cases)
    {
        EditorRig rig;
        // The width has to be in the state before the editor opens, which is why each case gets a
        // rig of its own.
        if (! stored.isVoid())
            rig.processor.parameters.state.setProperty (halyard::property::editorWidth, stored, nullptr);
        rig.open();
        EXPECT_EQ (rig.editor->getWidth(), size.x) << stored.toString();
        EXPECT_EQ (rig.editor->getHeight(), size.y) << stored.toString();
        // Opening alone does not store a width.
        EXPECT_EQ (rig.processor.parameters.state.getProperty (halyard::property::editorWidth), stored);
    }
}

// Without a scale from the host, the window opens at the size of its menu that suits the display's
// DPI, as the desktop's own programs grow with it.
TEST (EditorSize, TheDisplaysDpiPicksTheNearestSizeOfTheMenu)
{
    // 96 dpi counts as 100 %. 110 dpi is about 115 %, nearer to 125 % than to 100 %, hence 1250;
    // 384 dpi would be 400 %, beyond the menu, and gets its largest size.
    const std::pair<double, int> cases[] = { { 96.0, 1000 }, { 192.0, 2000 }, { 144.0, 1500 }, { 120.0, 1250 },
                                              { 72.0, 750 },   { 48.0, 500 },    { 110.0, 1250 }, { 384.0, 2000 } };
    for (const auto& [dpi, width] : cases)
        EXPECT_EQ (HalyardEditor::widthForDpi (dpi), width) << dpi << " dpi";
}

TEST (EditorSize, ReadsTheDpiFromTheXResourceDatabase)
{
    // The name has to match in full, so a longer name or a wildcard does not count, while blanks
    // around the name and the colon do no harm. A value that is not a number, or is zero, gives no
    // DPI at all.
    const std::pair<const char*, std::optional<double>> cases[] = {
        { "Xft.dpi:\t192\n", 192.0 },
        { "Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t144\n", 144.0 },
        { "  Xft.dpi : 120", 120.0 },
        { "Xft.dpis:\t192", std::nullopt },
        { "*.dpi:\t192", std::nullopt },
        { "Xft.dpi:\tlarge", std::nullopt },
        { "Xft.dpi:\t0", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [resources, dpi] : cases)
        EXPECT_EQ (hyui::x11::dpiFromResources (resources), dpi) << resources;
}

juce::StringArray tickedItems (const juce::PopupMenu& menu)
{
    juce::StringArray ticked;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);
    return ticked;
}

TEST (EditorSize, TheSizeMenuResizesStoresAndTicksTheChosenSize)
{
    EditorRig rig;
    rig.open();

    juce::StringArray texts;
    // Kept in a variable because the iterator refers to the menu while it walks through it.
    const auto menu = rig.editor->windowSizeMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (juce::String (it.getItem().itemID) + ":" + it.getItem().text);
    EXPECT_EQ (texts.joinIntoString (","), "1:50 %,2:75 %,3:100 %,4:125 %,5:150 %,6:200 %");
    EXPECT_EQ (tickedItems (rig.editor->windowSizeMenu()), juce::StringArray ("100 %"));

    // Item 2 is 75 %. Unlike opening, choosing a size also stores the width, and the menu is
    // fetched again afterwards to see the moved tick.
    rig.editor->windowSizeChosen (2);
    EXPECT_EQ (rig.editor->getWidth(), 750);
    EXPECT_EQ (rig.editor->getHeight(), 487);
    EXPECT_EQ (static_cast<int> (rig.processor.parameters.state.getProperty (halyard::property::editorWidth)), 750);
    EXPECT_EQ (tickedItems (rig.editor->windowSizeMenu()), juce::StringArray ("75 %"));
    EXPECT_EQ (rig.control<hyui::Pill> ("windowSize").text, "75 %");

    // A dismissed menu changes nothing.
    rig.editor->windowSizeChosen (0);
    EXPECT_EQ (rig.editor->getWidth(), 750);
}

TEST (EditorLogo, ItsRectangleHitsOnePixelInsideAndNotOneOutside)
{
    EditorRig rig;
    rig.open();
    // 115 wide from x 56.5; 40.02 high around y 467.5.
    EXPECT_TRUE (rig.editor->hitsLogo ({ 57, 460 }));
    EXPECT_FALSE (rig.editor->hitsLogo ({ 56, 460 }));
    // The right edge is at 56.5 + 115 = 171.5, between these two columns.
    EXPECT_TRUE (rig.editor->hitsLogo ({ 171, 460 }));
    EXPECT_FALSE (rig.editor->hitsLogo ({ 172, 460 }));
    // Half of 40.02 is 20.01, so the rectangle runs from y 447.49 to 487.51: 448 and 487 are
    // inside, 447 and 488 outside.
    EXPECT_TRUE (rig.editor->hitsLogo ({ 100, 448 }));
    EXPECT_FALSE (rig.editor->hitsLogo ({ 100, 447 }));
    EXPECT_TRUE (rig.editor->hitsLogo ({ 100, 487 }));
    EXPECT_FALSE (rig.editor->hitsLogo ({ 100, 488 }));

    // At twice the size the left edge is at 2 * 56.5 = 113, so 114 hits and 112 misses; y 920
    // matches 460 at 100 %.
    rig.editor->setSize (2000, 1300);
    EXPECT_TRUE (rig.editor->hitsLogo ({ 114, 920 }));
    EXPECT_FALSE (rig.editor->hitsLogo ({ 112, 920 }));
}

TEST (EditorLook, RendersTheWholeWindowAndCachesTheBackground)
{
    EditorRig rig;
    rig.open();
    const auto image = rendering::render (*rig.editor);
    rendering::saveForReview (image, "window 100 %");

    // The panel picture fills the window: nothing of the bare window fill is left in its middle.
    EXPECT_FALSE (rendering::near (image.getPixelAt (500, 480), hyui::palette::windowFill, 2));
    // The face of the lit REVERB button is amber, that of DELAY beside it grey.
    const auto lit = image.getPixelAt (170, 110);
    // The gap between red and blue tells amber from grey without fixing the exact shade.
    EXPECT_GT (lit.getRed(), lit.getBlue() + 60) << lit.toDisplayString (false);
    const auto unlit = image.getPixelAt (323, 110);
    EXPECT_LT (std::abs (unlit.getRed() - unlit.getBlue()), 40) << unlit.toDisplayString (false);

    // Painting again at another pixel scale renders a new background; the same scale reuses it.
    const auto sharp = rendering::render (*rig.editor, 2.0f);
    rendering::saveForReview (sharp, "window 100 % at pixel scale 2");
    EXPECT_EQ (sharp.getWidth(), 2000);
    // Painted after the one at scale 2, so a background still held at that scale would show up as
    // a difference from the first image.
    EXPECT_TRUE (rendering::sameImage (rendering::render (*rig.editor), image));
}
} // namespace
