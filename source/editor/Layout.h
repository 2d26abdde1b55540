#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where the window's controls sit, in base pixels of the 1000 x 650 window. The panel
// picture's recessed slots are drawn under these same rectangles.
namespace hyui::layout
{
constexpr float baseWidth = 1000.0f;
constexpr float baseHeight = 650.0f;

juce::Rectangle<float> presetBox();
juce::Rectangle<float> windowSizeButton();
std::array<juce::Rectangle<float>, 5> slotButtons(); // A, B, COPY, UNDO, REDO
std::array<juce::Rectangle<float>, 6> programButtons();
std::array<juce::Rectangle<float>, 5> dualButtons(); // DUAL, MACHINE 1, MACHINE 2, 1 + 2, 1 -> 2
std::array<juce::Rectangle<float>, 4> machineKnobs();
std::array<juce::Rectangle<float>, 5> extrasKnobs(); // DUCK, LOW CUT, HIGH CUT, PRE+, WIDTH
juce::Rectangle<float> syncButton();
juce::Rectangle<float> inputMeter();
juce::Rectangle<float> outputMeter();
juce::Rectangle<float> mixKnob();
juce::Rectangle<float> mixLock();
std::array<juce::Rectangle<float>, 4> bottomButtons(); // WET ONLY, NOISE, REAR/FRONT, POWER

// The balance track runs from x1 to x2 at the height cy.
struct Track
{
    float x1, x2, cy;
};
Track balanceTrack();

// The two screwed sub-panels and their title strips.
juce::Rectangle<float> machinePanel();
juce::Rectangle<float> extrasPanel();
} // namespace hyui::layout
