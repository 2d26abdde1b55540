#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hyui
{
// A small padlock: the shackle closes over the body while the button is on.
class Lock : public juce::Button
{
public:
    Lock();

    float scale = 1.0f;

protected:
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    juce::Colour colourFor (bool isMouseOver) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lock)
};
} // namespace hyui
