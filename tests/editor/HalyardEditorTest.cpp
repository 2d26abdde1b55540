#include "EditorRig.h"
#include "Rendering.h"
#include "editor/Palette.h"
#include "state/StateProperties.h"

using editorrig::EditorRig;

namespace
{
struct Bounds
{
    const char* control;
    juce::Rectangle<int> at50, at100, at150;
};

// Every control's pixels at three window sizes, worked out from the design table by hand
// (rounded half to even); the balance fader overhangs its track by the thumb's room.
const Bounds layoutTable[] = {
    { "presetBox", { 163, 15, 159, 17 }, { 326, 30, 318, 33 }, { 489, 44, 477, 50 } },
    { "windowSize", { 324, 14, 19, 17 }, { 649, 28, 39, 35 }, { 973, 42, 58, 52 } },
    { "slotA", { 347, 15, 21, 16 }, { 693, 30, 41, 32 }, { 1040, 44, 62, 47 } },
    { "slotB", { 373, 15, 20, 16 }, { 747, 30, 39, 32 }, { 1120, 44, 59, 47 } },
    { "copy", { 400, 15, 20, 16 }, { 801, 30, 40, 32 }, { 1201, 44, 60, 47 } },
    { "undo", { 427, 15, 20, 16 }, { 855, 30, 40, 32 }, { 1282, 44, 60, 47 } },
    { "redo", { 454, 15, 20, 16 }, { 908, 30, 40, 32 }, { 1362, 44, 60, 47 } },
    { "program0", { 25, 47, 67, 16 }, { 51, 93, 134, 33 }, { 76, 140, 202, 49 } },
    { "program1", { 102, 47, 67, 16 }, { 205, 93, 134, 33 }, { 307, 140, 201, 49 } },
    { "program2", { 179, 47, 66, 16 }, { 358, 93, 132, 33 }, { 537, 140, 199, 49 } },
    { "program3", { 255, 47, 67, 16 }, { 511, 93, 133, 33 }, { 766, 140, 200, 49 } },
    { "program4", { 332, 47, 66, 16 }, { 663, 93, 132, 33 }, { 995, 140, 199, 49 } },
    { "program5", { 408, 47, 66, 16 }, { 817, 93, 131, 33 }, { 1225, 140, 197, 49 } },
    { "dual", { 25, 71, 52, 16 }, { 51, 143, 104, 33 }, { 76, 214, 155, 49 } },
    { "machine1", { 86, 71, 59, 16 }, { 172, 143, 118, 33 }, { 259, 214, 177, 49 } },
    { "machine2", { 155, 71, 56, 16 }, { 311, 143, 111, 33 }, { 466, 214, 167, 49 } },
    { "parallel", { 221, 71, 42, 16 }, { 442, 143, 84, 33 }, { 664, 214, 126, 49 } },
    { "series", { 273, 71, 41, 16 }, { 545, 143, 82, 33 }, { 818, 214, 123, 49 } },
    { "knob0", { 24, 121, 66, 96 }, { 48, 242, 132, 192 }, { 73, 363, 198, 288 } },
    { "knob1", { 97, 121, 66, 96 }, { 194, 242, 132, 192 }, { 292, 363, 198, 288 } },
    { "knob2", { 171, 121, 66, 96 }, { 341, 242, 132, 192 }, { 512, 363, 198, 288 } },
    { "knob3", { 243, 121, 66, 96 }, { 486, 242, 132, 192 }, { 729, 363, 198, 288 } },
    { "duck", { 316, 120, 56, 64 }, { 632, 240, 112, 127 }, { 948, 360, 168, 190 } },
    { "lowcut", { 372, 120, 56, 64 }, { 745, 240, 112, 127 }, { 1117, 360, 168, 190 } },
    { "highcut", { 427, 120, 56, 64 }, { 854, 240, 112, 127 }, { 1281, 360, 168, 190 } },
    { "preplus", { 315, 188, 56, 64 }, { 631, 375, 112, 127 }, { 946, 563, 168, 190 } },
    { "width", { 428, 188, 56, 64 }, { 856, 375, 112, 127 }, { 1284, 563, 168, 190 } },
    { "presync", { 377, 208, 45, 20 }, { 754, 417, 91, 40 }, { 1131, 625, 136, 60 } },
    { "inputMeter", { 25, 266, 151, 12 }, { 50, 531, 302, 24 }, { 75, 797, 453, 37 } },
    { "outputMeter", { 25, 287, 151, 12 }, { 50, 575, 302, 24 }, { 75, 862, 453, 37 } },
    { "mix", { 187, 257, 50, 58 }, { 374, 515, 100, 115 }, { 562, 772, 150, 172 } },
    { "mixlock", { 239, 261, 13, 13 }, { 477, 522, 26, 26 }, { 716, 783, 39, 39 } },
    { "wetonly", { 259, 267, 52, 21 }, { 518, 535, 105, 42 }, { 777, 802, 157, 64 } },
    { "noise", { 316, 267, 53, 21 }, { 632, 535, 105, 42 }, { 947, 802, 158, 64 } },
    { "outputs", { 374, 267, 53, 21 }, { 747, 535, 105, 42 }, { 1121, 802, 158, 64 } },
    { "power", { 432, 267, 48, 21 }, { 863, 535, 95, 42 }, { 1295, 802, 143, 64 } },
    { "balance", { 364, 74, 111, 15 }, { 730, 146, 218, 30 }, { 1101, 220, 315, 45 } },
};

TEST (EditorLayout, PlacesEveryControlAtFiftyOneHundredAndOneHundredFiftyPercent)
{
    EditorRig rig;
    rig.open();

    for (const auto& [width, pick] : { std::pair { 500, &Bounds::at50 }, std::pair { 1000, &Bounds::at100 }, std::pair { 1500, &Bounds::at150 } })
    {
        rig.editor->setSize (width, width * 650 / 1000);
        for (const auto& row : layoutTable)
            EXPECT_EQ (rig.control<juce::Component> (row.control).getBounds(), row.*pick) << row.control << " at " << width;
    }
    EXPECT_EQ (rig.control<hyui::Pill> ("windowSize").text, "150 %");
    EXPECT_FLOAT_EQ (rig.control<hyui::Knob> ("knob0").scale, 1.5f);
    EXPECT_FLOAT_EQ (rig.control<hyui::Fader> ("balance").scale, 1.5f);
}

TEST (EditorLayout, TheBalanceFadersEndsFallOnTheTrack)
{
    EditorRig rig;
    rig.open();
    auto& fader = rig.control<hyui::Fader> ("balance");
    const auto left = fader.getX() + juce::roundToInt (fader.getPositionOfValue (fader.getMinimum()));
    const auto right = fader.getX() + juce::roundToInt (fader.getPositionOfValue (fader.getMaximum()));
    EXPECT_EQ (left, 742);
    EXPECT_EQ (right, 936);
}

TEST (EditorSize, OpensAtTheStoredWidthWhenItIsFrom500To2000)
{
    const std::pair<juce::var, juce::Point<int>> cases[] = {
        { {}, { 1000, 650 } },  { 499, { 1000, 650 } }, { 500, { 500, 325 } },
        { 750, { 750, 487 } },  { 2000, { 2000, 1300 } }, { 2001, { 1000, 650 } },
    };

    for (const auto& [stored, size] : cases)
    {
        EditorRig rig;
        if (! stored.isVoid())
            rig.processor.parameters.state.setProperty (halyard::property::editorWidth, stored, nullptr);
        rig.open();
        EXPECT_EQ (rig.editor->getWidth(), size.x) << stored.toString();
        EXPECT_EQ (rig.editor->getHeight(), size.y) << stored.toString();
        // Opening alone does not store a width.
        EXPECT_EQ (rig.processor.parameters.state.getProperty (halyard::property::editorWidth), stored);
    }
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
    const auto menu = rig.editor->windowSizeMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (juce::String (it.getItem().itemID) + ":" + it.getItem().text);
    EXPECT_EQ (texts.joinIntoString (","), "1:50 %,2:75 %,3:100 %,4:125 %,5:150 %,6:200 %");
    EXPECT_EQ (tickedItems (rig.editor->windowSizeMenu()), juce::StringArray ("100 %"));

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
    EXPECT_TRUE (rig.editor->hitsLogo ({ 171, 460 }));
    EXPECT_FALSE (rig.editor->hitsLogo ({ 172, 460 }));
    EXPECT_TRUE (rig.editor->hitsLogo ({ 100, 448 }));
    EXPECT_FALSE (rig.editor->hitsLogo ({ 100, 447 }));
    EXPECT_TRUE (rig.editor->hitsLogo ({ 100, 487 }));
    EXPECT_FALSE (rig.editor->hitsLogo ({ 100, 488 }));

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
    EXPECT_GT (lit.getRed(), lit.getBlue() + 60) << lit.toDisplayString (false);
    const auto unlit = image.getPixelAt (323, 110);
    EXPECT_LT (std::abs (unlit.getRed() - unlit.getBlue()), 40) << unlit.toDisplayString (false);

    // Painting again at another pixel scale renders a new background; the same scale reuses it.
    const auto sharp = rendering::render (*rig.editor, 2.0f);
    rendering::saveForReview (sharp, "window 100 % at pixel scale 2");
    EXPECT_EQ (sharp.getWidth(), 2000);
    EXPECT_TRUE (rendering::sameImage (rendering::render (*rig.editor), image));
}
} // namespace
