#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hyui
{
// A horizontal meter of 24 segments with a label at the left and, optionally, a CLIP light
// at the right. It only draws; the levels come from MeterFeed.
class Meter : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int segments = 24;

    juce::String label;
    float scale = 1.0f;
    float floorDb = -48.0f;
    float topDb = 0.0f;
    bool hasClipLight = false;

    // The segment a level lights: -1 at or below the floor, else 0..23.
    int segmentFor (float db) const;

    // Returns true when a segment index or the clip flag changed, which repaints the meter.
    bool setLevels (float levelDb, float holdDb, bool clip);

    int litSegment() const { return lit; }
    int holdSegment() const { return hold; }
    bool clipShown() const { return clipOn; }

    void paint (juce::Graphics& g) override;

private:
    juce::Colour segmentColour (int index) const;
    float paintClipLight (juce::Graphics& g, float x0, float rest) const;
    void paintBar (juce::Graphics& g, float x0, float barWidth) const;

    int lit = -1;
    int hold = -1;
    bool clipOn = false;
};
} // namespace hyui
