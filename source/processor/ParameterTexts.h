#pragma once

#include <juce_core/juce_core.h>

namespace halyard
{
juce::String delayStepText (int step);
juce::String phaseText (int step);
juce::String mixText (float mix);
juce::String percentText (float value);
juce::String balanceText (float balance);
juce::String preTimeText (float milliseconds);
juce::String frequencyText (float hertz);
juce::String lowCutText (float hertz);
juce::String highCutText (float hertz);
} // namespace halyard
