// A/B slots, COPY and the undo history, fed by gestures through the message loop.

#include "StateRig.h"

#include "state/StateProperties.h"

#include <thread>

using namespace halyard::test;

namespace
{
// Counts by undoing, so it leaves the processor at the oldest entry it can reach, and callers can
// check the values there afterwards. The limit of 1000 ends the loop if canUndo never turns false.
int undoStepsAvailable (HalyardProcessor& processor)
{
    int steps = 0;
    while (processor.canUndo() && steps < 1000)
    {
        processor.undo();
        ++steps;
    }
    return steps;
}
} // namespace

TEST (Undo, KnobDragIsUndoneAndRedone)
{
    HalyardProcessor processor;
    EXPECT_FALSE (processor.canUndo());
    EXPECT_FALSE (processor.canRedo());

    drag (processor, "time", 4);
    EXPECT_TRUE (processor.canUndo());
    EXPECT_FALSE (processor.canRedo());

    processor.undo();
    EXPECT_FLOAT_EQ (realValue (processor, "time"), 10.0f);
    EXPECT_FALSE (processor.canUndo());
    EXPECT_TRUE (processor.canRedo());

    processor.redo();
    EXPECT_FLOAT_EQ (realValue (processor, "time"), 4.0f);
    EXPECT_FALSE (processor.canRedo());

    // A change while the end of a gesture still waits for the message loop is recorded too.
    auto& mix = parameter (processor, "mix");
    // The gesture is written out because drag would run the message loop. The history holds time
    // 10 and time 4 here, so undo has to record the waiting mix step first: without it, the undo
    // would go from 4 back to 10 and the check on time would fail.
    mix.beginChangeGesture();
    mix.setValueNotifyingHost (0.8f);
    mix.endChangeGesture();
    processor.undo();
    EXPECT_FLOAT_EQ (realValue (processor, "time"), 4.0f);
    EXPECT_FLOAT_EQ (realValue (processor, "mix"), mix.convertFrom0to1 (mix.getDefaultValue()));
}

// UNDO and REDO show what they would do once the step of a gesture that still waits for the
// message loop is recorded.
TEST (Undo, TheButtonsCountAStepStillWaitingAsRecorded)
{
    HalyardProcessor processor;
    drag (processor, "time", 4);
    processor.undo();
    ASSERT_TRUE (processor.canRedo());

    auto& time = parameter (processor, "time");
    // Unlike drag, leaves the message loop to the caller, so the buttons can be read while the
    // step is still waiting.
    const auto gestureTo = [&time] (float real) {
        time.beginChangeGesture();
        time.setValueNotifyingHost (time.convertTo0to1 (real));
        time.endChangeGesture();
    };

    // The undo above put time back to 10, so this gesture ends where it began and the redo to 4
    // has to survive it.
    gestureTo (10.0f);
    EXPECT_FALSE (processor.canUndo()) << "a step to the value it had records nothing";
    EXPECT_TRUE (processor.canRedo());
    runMessageLoop();

    gestureTo (6.0f);
    EXPECT_TRUE (processor.canUndo());
    EXPECT_FALSE (processor.canRedo()) << "the step drops the one after it";
    runMessageLoop();
    EXPECT_TRUE (processor.canUndo());
    EXPECT_FALSE (processor.canRedo());

    // The step to 6 replaced the one to 4, so a single undo reaches the starting value of 10 and
    // nothing lies before it.
    processor.undo();
    EXPECT_FLOAT_EQ (realValue (processor, "time"), 10.0f);
    EXPECT_FALSE (processor.canUndo());
}

TEST (Undo, HistoryKeepsTheLatestSixtyFourEntries)
{
    // The starting state and 70 drags make 71 entries, even though every drag moves the same
    // control. The latest 64 are those after drags 7 to 70, with 63 steps between them, so the
    // oldest value left is 7 / 100 = 0.07.
    HalyardProcessor processor;
    for (int i = 1; i <= 70; ++i)
        drag (processor, "mix", static_cast<float> (i) / 100.0f);

    // This has to come before the check on mix, since the counting is what takes the processor
    // back to the oldest entry.
    EXPECT_EQ (undoStepsAvailable (processor), 63);
    EXPECT_NEAR (realValue (processor, "mix"), 0.07f, 1.0e-6f);
}

TEST (Undo, PresetLoadIsOneStepWithItsName)
{
    HalyardProcessor processor;
    processor.loadFactoryPreset (0);
    EXPECT_FALSE (processor.canUndo()) << "values equal to the current ones make no step";

    drag (processor, "width", 1.5f);
    processor.loadFactoryPreset (38);
    runMessageLoop();
    EXPECT_FLOAT_EQ (realValue (processor, "ldelay2"), 14.0f);

    // One undo has to take back all the values the preset changed along with its name, yet keep
    // the width drag, which is a step of its own.
    processor.undo();
    EXPECT_FLOAT_EQ (realValue (processor, "width"), 1.5f);
    EXPECT_FLOAT_EQ (realValue (processor, "dual"), 0.0f);
    EXPECT_FLOAT_EQ (realValue (processor, "ldelay2"), 0.0f);
    EXPECT_EQ (processor.getPresetName(), "Default");

    processor.redo();
    EXPECT_EQ (processor.getPresetName(), "Drum Room + Slap");
    EXPECT_EQ (processor.getFactoryPresetIndex(), 38);
}

TEST (Undo, SlotSwitchesAreStepsAndReturnTheSettings)
{
    HalyardProcessor processor;
    drag (processor, "program", 2);
    processor.loadFactoryPreset (31);
    runMessageLoop();
    const auto start = processor.captureSlotSettings();

    processor.selectSlot (1);
    EXPECT_EQ (processor.getActiveSlot(), 1);
    EXPECT_FLOAT_EQ (realValue (processor, "program"), 0.0f) << "a never filled slot holds the defaults";
    EXPECT_EQ (processor.getPresetName(), "");
    EXPECT_FALSE (processor.isPresetModified());

    drag (processor, "echo", 12);
    processor.selectSlot (0);
    EXPECT_TRUE (processor.captureSlotSettings() == start);
    EXPECT_EQ (processor.getFactoryPresetIndex(), 31);

    // The latest step is the switch back to slot 0, not the echo drag, so undo returns to slot 1
    // with echo still at 12.
    processor.undo();
    EXPECT_EQ (processor.getActiveSlot(), 1);
    EXPECT_FLOAT_EQ (realValue (processor, "echo"), 12.0f);
}

TEST (Undo, SelectingTheActiveSlotOrNoSlotChangesNothing)
{
    HalyardProcessor processor;
    drag (processor, "hf", 3);
    const auto before = processor.makeUndoSnapshot();

    // Slot 0 is already active, and 2 and -1 lie outside the two slots. Had one of these calls
    // added a step, the single undo below would leave hf at 3.
    for (auto slot : { 0, 2, -1 })
        processor.selectSlot (slot);

    EXPECT_TRUE (processor.makeUndoSnapshot() == before);
    processor.undo();
    EXPECT_FLOAT_EQ (realValue (processor, "hf"), 2.0f) << "still one step back to the start";
}

TEST (Undo, CopyThenSwitchKeepsTheSettingsAndIsUndoable)
{
    HalyardProcessor processor;
    processor.loadFactoryPreset (24);
    runMessageLoop();
    const auto settings = processor.captureSlotSettings();

    processor.copyToOtherSlot();
    processor.selectSlot (1);
    EXPECT_TRUE (processor.captureSlotSettings() == settings);
    EXPECT_EQ (processor.getPresetName(), "Space Pad");

    // Copy and switch are separate steps: the first undo returns to slot 0, the second empties the
    // other slot again.
    processor.undo();
    processor.undo();
    EXPECT_EQ (processor.getActiveSlot(), 0);
    EXPECT_EQ (processor.getOtherSlot().preset, "") << "the copy is undone";
}

TEST (Undo, MixLockDoesNotHoldTheMixAgainstSlotsAndUndo)
{
    HalyardProcessor processor;
    processor.setMixLock (true);
    drag (processor, "mix", 0.9f);

    processor.selectSlot (1);
    EXPECT_NE (realValue (processor, "mix"), 0.9f);

    processor.undo();
    EXPECT_FLOAT_EQ (realValue (processor, "mix"), 0.9f);
    // The second undo takes back the drag to 0.9. The lock is not part of the history, so it stays
    // on through both undos.
    processor.undo();
    EXPECT_NE (realValue (processor, "mix"), 0.9f);
    EXPECT_TRUE (processor.getMixLock());
}

TEST (Undo, PowerAndGesturesOffTheMessageThreadAreNotRecorded)
{
    HalyardProcessor processor;
    drag (processor, "bypass", 1);
    EXPECT_FALSE (processor.canUndo());

    std::thread automation ([&] {
        auto& duck = parameter (processor, "duck");
        duck.beginChangeGesture();
        duck.setValueNotifyingHost (0.6f);
        duck.endChangeGesture();
    });
    // Joining first means the gesture is complete before this thread reads the parameters, and
    // running the loop then delivers anything it may have posted.
    automation.join();
    runMessageLoop();
    EXPECT_FALSE (processor.canUndo());

    drag (processor, "time", 2);
    processor.selectSlot (1);
    // The first undo takes back the slot switch, the second the time drag. The entry reached holds
    // duck at 0.6 because the state was taken afresh when the drag began; the one from
    // construction would bring back the default. Bypass stays at 1 because undo leaves it alone.
    processor.undo();
    processor.undo();
    EXPECT_FLOAT_EQ (realValue (processor, "bypass"), 1.0f);
    EXPECT_FLOAT_EQ (realValue (processor, "duck"), 0.6f) << "recorded as it was when the next step began";
}

TEST (Undo, ProjectLoadEmptiesTheHistory)
{
    HalyardProcessor processor;
    drag (processor, "time", 2);
    drag (processor, "time", 3);
    processor.undo();
    ASSERT_TRUE (processor.canUndo() && processor.canRedo());

    // Restoring the processor's own state leaves time at 2, so it is the load itself that empties
    // the history, not a change of values. The 2 then becomes the starting point for the next
    // drag.
    restore (processor, stateOf (processor));
    EXPECT_FALSE (processor.canUndo());
    EXPECT_FALSE (processor.canRedo());

    drag (processor, "time", 5);
    processor.undo();
    EXPECT_FLOAT_EQ (realValue (processor, "time"), 2.0f);
    EXPECT_FALSE (processor.canUndo());
}

TEST (Undo, UserPresetReferenceFollowsTheSnapshot)
{
    // Declared before the processor, so the folder is in place before the presets path is asked
    // for and is removed only after the processor is gone.
    TemporaryDocuments documents;
    HalyardProcessor processor;
    const auto file = HalyardProcessor::getPresetsFolder().getChildFile ("Wide.tapreset");
    set (processor, "width", 1.8f);
    ASSERT_TRUE (processor.savePresetFile (file));

    processor.loadFactoryPreset (2);
    runMessageLoop();
    // Undo brings back the file's path together with width 1.8, the value that was saved, so the
    // preset counts as unmodified until width moves to 1.
    processor.undo();

    EXPECT_EQ (processor.getPresetFile(), file.getFullPathName());
    EXPECT_FALSE (processor.isPresetModified());
    set (processor, "width", 1.0f);
    EXPECT_TRUE (processor.isPresetModified()) << "compared against the file again";
}
