#pragma once

#include <juce_graphics/juce_graphics.h>

// Pixel-level finishes the vector drawing cannot give: grain, brushing, scratches.
namespace texture
{
// Adds horizontal brushed streaks of the given strength (0..255) inside an area.
void brush (juce::Image& image, juce::Rectangle<int> area, float strength, juce::Random& random);

// Adds fine per-pixel grain of the given strength.
void grain (juce::Image& image, juce::Rectangle<int> area, float strength, juce::Random& random);

// Thin random scratches, light and dark, mostly along the brushing.
void scratch (juce::Graphics& g, juce::Rectangle<float> area, int count, juce::Random& random);

// Darkens an image towards its edges.
void vignette (juce::Graphics& g, juce::Rectangle<float> area, float strength);
} // namespace texture
