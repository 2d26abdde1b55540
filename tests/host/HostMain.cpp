#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Plug-ins are loaded and driven on the message thread, as a host does.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
