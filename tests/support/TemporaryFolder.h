#pragma once

#include <juce_core/juce_core.h>

#include <stdlib.h>
#include <string>

namespace testsupport
{
// A new, empty folder in the system's temporary folder, made in one step with a name of its own, so
// that test programs running side by side never pick the same one.
inline juce::File makeTemporaryFolder (const juce::String& prefix)
{
    auto path = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();
    return mkdtemp (path.data()) != nullptr ? juce::File (path) : juce::File();
}
} // namespace testsupport
