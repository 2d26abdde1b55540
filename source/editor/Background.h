#pragma once

#include <juce_graphics/juce_graphics.h>

// The window's static picture: the panel, the product lettering, the logo and the fixed
// texts, rendered once per window size and display scale.
namespace hyui::background
{
// An RGB image of (width x height) logical pixels at pixelScale device pixels each.
juce::Image render (int width, int height, float scale, float pixelScale);

// Where the logo lies in the window, in logical pixels; empty when the logo is missing.
juce::Rectangle<float> logoArea (float scale);

// The machine panel's title, drawn over the cached picture on every paint.
void drawMachineTitle (juce::Graphics& g, const juce::String& title, juce::Colour colour, float scale);

// The area the machine title repaints, in window pixels.
juce::Rectangle<int> machineTitleArea (float scale);
} // namespace hyui::background
