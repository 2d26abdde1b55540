// The processor's threads against each other, as a host drives them: audio runs on its own
// thread while the message thread loads presets, switches and copies slots, undoes and redoes,
// saves and restores state and preset files, and opens, resizes and closes the window; another
// thread automates and resets. This program
// also runs under the thread sanitizer, which reports any data race it sees.
//
// The run draws its steps from one random seed, printed at its start; set VELMORA_TORTURE_SEED
// to replay it.

#include "state/StateRig.h"
#include "support/HostileHost.h"

#include "state/FactoryPresets.h"

#include <gtest/gtest.h>

#include <iostream>

namespace halyard::test
{
namespace
{
using hostile::parameterValueOf;

// Host automation from a thread of its own, with resets in between, until stopped.
class AutomationThread
{
public:
    AutomationThread (juce::AudioProcessor& processorToMove, unsigned seed) : processor (processorToMove), random (seed) {}

    void stop() { loop.stop(); }

private:
    bool automateOnce()
    {
        const auto& parameters = processor.getParameters();
        parameters[static_cast<int> (random() % static_cast<unsigned> (parameters.size()))]->setValueNotifyingHost (parameterValueOf (random));
        if (random() % 64 == 0)
            processor.reset();
        std::this_thread::sleep_for (std::chrono::microseconds (200));
        return true;
    }

    juce::AudioProcessor& processor;
    std::mt19937 random;
    hostile::RepeatingThread loop { [this] { return automateOnce(); } }; // last: starts once the rest exists
};

// The window opened, resized or closed, as a user does while the transport runs.
void openResizeOrClose (HalyardProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor>& editor, std::mt19937& random)
{
    if (editor == nullptr)
        editor.reset (processor.createEditorIfNeeded());
    else if (random() % 2 == 0)
        editor.reset();
    else
    {
        const auto width = 500 + static_cast<int> (random() % 1501);
        editor->setSize (width, width * editor->getHeight() / editor->getWidth());
    }
}

// One thing the window, the user or the host does on the message thread.
void messageThreadStep (HalyardProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor>& editor, std::mt19937& random,
                        std::vector<juce::MemoryBlock>& states, const juce::File& presetFile)
{
    auto& parameters = processor.getParameters();
    switch (random() % 11)
    {
        case 0: processor.loadFactoryPreset (static_cast<int> (random() % factoryPresets.size())); break;
        case 1: processor.selectSlot (static_cast<int> (random() % 2)); break;
        case 2: processor.copyToOtherSlot(); break;
        case 3: processor.undo(); break;
        case 4: processor.redo(); break;
        case 5: states.push_back (stateOf (processor)); break;
        case 6: restore (processor, states[random() % states.size()]); break;
        case 7: processor.savePresetFile (presetFile); break;
        case 8: processor.loadPresetFile (presetFile); break;
        case 9: openResizeOrClose (processor, editor, random); break;
        default:
        {
            auto* parameter = parameters[static_cast<int> (random() % static_cast<unsigned> (parameters.size()))];
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameterValueOf (random));
            parameter->endChangeGesture();
            processor.setMixLock (random() % 2 == 0);
            break;
        }
    }
    runMessageLoop();
    std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

TEST (Concurrency, AudioKeepsRunningWhileTheMessageThreadChangesEverything)
{
    const auto seed = hostile::seedOfThisRun();
    std::cout << "VELMORA_TORTURE_SEED=" << seed << std::endl;
    std::mt19937 random (seed);

    const TemporaryDocuments documents;
    const auto presetFile = documents.folder.getChildFile ("Concurrent.tapreset");

    HalyardProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, hostile::maximumBlock);
    processor.prepareToPlay (48000.0, hostile::maximumBlock);
    std::vector<juce::MemoryBlock> states { stateOf (processor) };

    {
        hostile::AudioThread audio (processor, seed + 1);
        AutomationThread automation (processor, seed + 2);
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        for (int step = 0; step < 1000; ++step)
            messageThreadStep (processor, editor, random, states, presetFile);
        editor.reset();
        automation.stop();
        audio.stop();

        EXPECT_EQ (audio.fault(), "");
        EXPECT_GT (audio.blocks(), 0);
    }

    // Whatever the threads left behind is a whole state that saves and restores unchanged.
    const auto saved = stateOf (processor);
    HalyardProcessor another;
    restore (another, saved);
    EXPECT_EQ (stateOf (another), saved);
    processor.releaseResources();
}
} // namespace
} // namespace halyard::test
