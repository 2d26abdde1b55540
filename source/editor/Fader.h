#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hyui
{
// The horizontal balance slider: its track is split at the thumb into the left colour
// towards the left end and the right colour towards the right end.
class Fader : public juce::Slider
{
public:
    Fader();

    juce::Colour leftColour;
    juce::Colour rightColour;
    float scale = 1.0f;

    void paint (juce::Graphics& g) override;

private:
    void paintTracks (juce::Graphics& g, float cy, float e) const;
    void paintThumb (juce::Graphics& g, float cy, float e) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Fader)
};
} // namespace hyui
