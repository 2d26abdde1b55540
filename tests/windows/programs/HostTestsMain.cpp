#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The host tests under Wine: plug-ins are loaded and driven on the message thread, as a host
// does. Windows hosts search no folder in the user's home for plug-ins, so the home stays as it is.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
