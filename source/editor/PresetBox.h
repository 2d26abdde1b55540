#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace hyui
{
// The preset name between two arrows. A click on an arrow steps through the presets, a
// click between them opens the preset menu.
class PresetBox : public juce::Component, public juce::SettableTooltipClient
{
public:
    juce::String name;
    bool modified = false;
    float scale = 1.0f;
    std::function<void (int step)> onStep;
    std::function<void()> onOpenMenu;

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void paintArrow (juce::Graphics& g, const juce::Path& arrow) const;
};
} // namespace hyui
