#pragma once

#include "processor/HalyardProcessor.h"
#include "processor/ParameterIds.h"
#include "state/PresetFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <set>

namespace juce
{
// The framework's own dispatch step. The plug-in's shared code is built without modal loops,
// so its runDispatchLoopUntil is not there; this runs the same loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace halyard::test
{
// Delivers the messages posted so far, as the host's message loop would.
inline void runMessageLoop()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// Where a parameter sits in a settings slot: host order without "bypass".
inline size_t slotIndex (std::string_view id)
{
    size_t index = 0;
    for (auto each : parameterIds)
    {
        if (each == id)
            return index;
        if (each != "bypass")
            ++index;
    }
    ADD_FAILURE() << "no parameter " << id;
    return 0;
}

inline juce::RangedAudioParameter& parameter (HalyardProcessor& processor, const juce::String& id)
{
    auto* found = processor.parameters.getParameter (id);
    EXPECT_NE (found, nullptr) << id;
    return *found;
}

inline float realValue (HalyardProcessor& processor, const juce::String& id)
{
    auto& p = parameter (processor, id);
    return p.convertFrom0to1 (p.getValue());
}

// A change without a gesture, as host automation makes it.
inline void set (HalyardProcessor& processor, const juce::String& id, float real)
{
    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (real));
}

// One drag of a control: a gesture around the change, then the message loop runs.
inline void drag (HalyardProcessor& processor, const juce::String& id, float real)
{
    auto& p = parameter (processor, id);
    p.beginChangeGesture();
    p.setValueNotifyingHost (p.convertTo0to1 (real));
    p.endChangeGesture();
    runMessageLoop();
}

inline juce::MemoryBlock stateOf (HalyardProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restore (HalyardProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// The documents folder moved to a fresh temporary folder for the test's lifetime.
class TemporaryDocuments
{
public:
    TemporaryDocuments() { setDocumentsFolderOverride (folder); }

    ~TemporaryDocuments()
    {
        setDocumentsFolderOverride ({});
        folder.deleteRecursively();
    }

    const juce::File folder { testsupport::makeTemporaryFolder ("velmora-documents") };
};

// Counts the gestures and notified changes of one processor's parameters.
class ChangeCounter : public juce::AudioProcessorListener
{
public:
    explicit ChangeCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~ChangeCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.insert (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }

    std::set<int> changed;
    int gestures = 0;

private:
    juce::AudioProcessor& processor;
};
} // namespace halyard::test
