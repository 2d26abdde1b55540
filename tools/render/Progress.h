#pragma once

#include <juce_core/juce_core.h>

namespace render
{
// A bar on standard error, drawn only when that is a terminal and the render has taken more
// than a second.
class ProgressBar
{
public:
    ProgressBar (juce::String label, bool quiet);
    ~ProgressBar();
    void show (double fraction);
    // A line on standard error above the bar, which is drawn again at the next show.
    void printAbove (const juce::String& line);

private:
    juce::String label;
    bool enabled;
    bool drawn = false;
    juce::uint32 started = juce::Time::getMillisecondCounter();
    juce::uint32 lastDrawn = 0;
};
} // namespace render
