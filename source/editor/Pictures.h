#pragma once

#include "editor/Knob.h"

// The window's pictures, decoded once and shared through the image cache.
namespace hyui::pictures
{
juce::Image panel(); // 2000 x 1300, drawn over the whole window
juce::Image name();  // the product's lettering
juce::Image logo();  // the maker's logo

// The machine knobs' cap and its shadow, with their reference points.
Knob::CapPicture machineCap();
Knob::ShadowPicture machineShadow();
} // namespace hyui::pictures
