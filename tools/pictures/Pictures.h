#pragma once

#include <juce_graphics/juce_graphics.h>

// The five pictures of the plug-in's window, painted from scratch.
namespace pictures
{
juce::Image paintPanel();       // 2000 x 1300, the front of the unit
juce::Image paintKnobCap();     // 608 x 608, pivot (303.9, 310.5), diameter 537
juce::Image paintKnobShadow();  // 1109 x 1119, centre (497.3, 489.3), size 1123.3
juce::Image paintName();        // 887 x 115, the product's lettering
juce::Image paintLogo();        // 727 x 253, the maker's logo

// The lettering typeface, or the default sans-serif when it is not installed.
juce::Font letteringFont (float height);
} // namespace pictures
