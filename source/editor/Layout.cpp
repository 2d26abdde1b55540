/*
 * Gives the places of the window's controls and sub-panels as fixed rectangles in unscaled base
 * pixels. The functions hold no state and know nothing of the window's scale, so scaling is left
 * to the caller, as MachinePanel does for the balance track. Arrays are matched to controls by
 * index alone, so changing the order of the entries moves the wrong control.
 */
#include "editor/Layout.h"

namespace hyui::layout
{
namespace
{
// The design grid: one unit is this many base pixels across, and for knob centres down.
constexpr float gridX = 0.6430868f;
constexpr float gridY = 0.64292777f;

// Turns a knob centre in grid units into the knob's box. The box reaches 56 pixels to either side
// of the centre, but 62 up and 65 down. Centre (1070, 470) lands at about (688.1, 302.2), so that
// box starts at about (632.1, 240.2).
juce::Rectangle<float> smallKnobAt (float gridCentreX, float gridCentreY)
{
    return { gridCentreX * gridX - 56.0f, gridCentreY * gridY - 62.0f, 112.0f, 127.0f };
}
} // namespace

juce::Rectangle<float> presetBox() { return { 326.045f, 29.574677f, 317.68488f, 33.432243f }; }

juce::Rectangle<float> windowSizeButton() { return { 648.8746f, 28.288822f, 38.58521f, 34.718098f }; }

std::array<juce::Rectangle<float>, 5> slotButtons()
{
    return { { { 693.24756f, 29.574677f, 41.157555f, 31.50346f },
               { 746.6238f, 29.574677f, 39.228294f, 31.50346f },
               { 800.64307f, 29.574677f, 39.87138f, 31.50346f },
               { 854.66235f, 29.574677f, 39.87138f, 31.50346f },
               { 908.0386f, 29.574677f, 39.87138f, 31.50346f } } };
}

std::array<juce::Rectangle<float>, 6> programButtons()
{
    // Each pair holds a button's left and right edge in grid units, and 3 units are taken off at
    // either end as a gap. The first, 76 to 291, starts at 79 * 0.643 = 50.8 and is 209 * 0.643 =
    // 134.4 wide.
    constexpr std::array<std::pair<float, float>, 6> columns { { { 76, 291 }, { 315, 529 }, { 554, 766 }, { 791, 1004 }, { 1028, 1240 }, { 1267, 1477 } } };
    std::array<juce::Rectangle<float>, 6> buttons;

    for (size_t i = 0; i < columns.size(); ++i)
    {
        const auto [a, b] = columns[i];
        buttons[i] = { (a + 3) * gridX, 93.224525f, (b - a - 6) * gridX, 32.789314f };
    }

    return buttons;
}

std::array<juce::Rectangle<float>, 5> dualButtons()
{
    return { { { 50.803856f, 142.72997f, 103.53697f, 32.789314f },
               { 172.34726f, 142.72997f, 117.68488f, 32.789314f },
               { 310.61093f, 142.72997f, 111.25401f, 32.789314f },
               { 442.44373f, 142.72997f, 84.24437f, 32.789314f },
               { 545.3376f, 142.72997f, 82.31511f, 32.789314f } } };
}

std::array<juce::Rectangle<float>, 4> machineKnobs()
{
    return { { { 48.46945f, 241.7f, 132, 192 },
               { 194.45016f, 241.7f, 132, 192 },
               { 341.07394f, 241.7f, 132, 192 },
               { 485.7685f, 241.7f, 132, 192 } } };
}

std::array<juce::Rectangle<float>, 5> extrasKnobs()
{
    return { smallKnobAt (1070, 470), smallKnobAt (1245, 470), smallKnobAt (1415, 470),
             smallKnobAt (1068, 680), smallKnobAt (1418, 680) };
}

// Fits between the two lower extras knobs: the left box ends at about 742.8 and the right one
// starts at about 855.9.
juce::Rectangle<float> syncButton() { return { 753.6977f, 416.6172f, 90.67524f, 39.861523f }; }

juce::Rectangle<float> inputMeter() { return { 50.16077f, 531.05835f, 302.2508f, 24.431255f }; }

juce::Rectangle<float> outputMeter() { return { 50.16077f, 574.7774f, 302.2508f, 24.431255f }; }

juce::Rectangle<float> mixKnob() { return { 374.4373f, 514.9911f, 100, 115 }; }

juce::Rectangle<float> mixLock() { return { 477.03214f, 521.9159f, 26, 26 }; }

std::array<juce::Rectangle<float>, 4> bottomButtons()
{
    return { { { 517.6849f, 534.9159f, 104.82315f, 42.43323f },
               { 631.5112f, 534.9159f, 105.46623f, 42.43323f },
               { 747.26685f, 534.9159f, 105.46623f, 42.43323f },
               { 863.02246f, 534.9159f, 95.17684f, 42.43323f } } };
}

Track balanceTrack() { return { 742.12213f, 935.6913f, 161.0534f }; }

juce::Rectangle<float> machinePanel() { return { 44.0f, 192.0f, 586.0f, 316.0f }; }

juce::Rectangle<float> extrasPanel() { return { 636.0f, 192.0f, 324.0f, 316.0f }; }
} // namespace hyui::layout
