#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hyui
{
// A rounded dark key that lights up in its colour when on, optionally with an LED at the
// left, a coloured marker dot at the right and a recessed well around it.
class Pill : public juce::Button
{
public:
    Pill();

    juce::String text;
    juce::String altText; // shown instead of text while the button is on
    juce::Colour onColour;
    float scale = 1.0f;
    bool hasLed = false;
    bool neverLit = false;
    bool inWell = false;
    float fontSize = 12.0f;
    juce::Colour markerColour;
    bool markerShown = false;

protected:
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    juce::Rectangle<float> paintWell (juce::Graphics& g, juce::Rectangle<float> outer) const;
    void paintLitFace (juce::Graphics& g, juce::Rectangle<float> outer, juce::Rectangle<float> face) const;
    void paintUnlitFace (juce::Graphics& g, juce::Rectangle<float> face, bool isMouseOver, bool isButtonDown) const;
    juce::Rectangle<float> paintLed (juce::Graphics& g, juce::Rectangle<float> face, bool lit) const;
    void paintMarker (juce::Graphics& g, juce::Rectangle<float> face) const;
    void paintText (juce::Graphics& g, juce::Rectangle<float> area, bool lit) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pill)
};
} // namespace hyui
