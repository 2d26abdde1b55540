#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// Plug-ins are loaded and driven on the message thread, as a host does. The tests run in a HOME
// of their own: LV2 hosting always searches ~/.lv2, and a copy installed there would stand in for
// the bundle just built.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const auto home = testsupport::makeTemporaryFolder ("velmora-host-tests");
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    auto result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
