/*
 * Drives the plugin editor as a user or host would and checks that its controls and the
 * processor's parameters stay in step. A fixture opens an editor on a rig; tests then set
 * parameters or click controls by their component id and read back labels, colours, bindings and
 * values. After a parameter or processor field is set directly, the tests let the rig settle
 * before reading the controls that depend on it, while the effect of a click is read at once. Much
 * of the work is about which machine's parameters the shared knobs and program buttons are bound
 * to.
 */
#include "EditorRig.h"
#include "editor/Palette.h"

using editorrig::EditorRig;

namespace
{
using namespace hyui::palette;

class MachineView : public testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with a newly opened
    // editor and its own processor.
    void SetUp() override { rig.open(); }

    hyui::Pill& programButton (int i) { return rig.control<hyui::Pill> ("program" + juce::String (i)); }
    hyui::Knob& machineKnob (int k) { return rig.control<hyui::Knob> ("knob" + juce::String (k)); }

    // Reads the labels in id order, knob0 to knob3. A knob the program does not use shows up as an
    // empty string.
    juce::StringArray knobLabels()
    {
        juce::StringArray labels;
        for (int k = 0; k < 4; ++k)
            labels.add (machineKnob (k).label);
        return labels;
    }

    // Whether the knob follows the parameter: moved to the parameter's top and back.
    bool follows (hyui::Knob& knob, const juce::String& id)
    {
        // The knob is read straight after each move, without settling, so the binding has to
        // update it at once. Both ends are tried because a knob bound to something else could
        // happen to rest at one of them. The old value is put back, so a test can probe several
        // parameters in a row.
        auto& p = rig.parameter (id);
        const auto before = p.getValue();
        p.setValueNotifyingHost (1.0f);
        // The parameter is moved in its 0 to 1 form, but the knob holds real units, hence the
        // conversion before comparing.
        const auto atTop = juce::approximatelyEqual (knob.getValue(), static_cast<double> (p.convertFrom0to1 (1.0f)));
        p.setValueNotifyingHost (0.0f);
        const auto atBottom = juce::approximatelyEqual (knob.getValue(), static_cast<double> (p.convertFrom0to1 (0.0f)));
        p.setValueNotifyingHost (before);
        return atTop && atBottom;
    }

    // JUCE reports two flags through the references; only the one for the component itself matters
    // here, not the one for its children.
    static bool takesClicks (juce::Component& component)
    {
        bool self = false, children = false;
        component.getInterceptsMouseClicks (self, children);
        return self;
    }

    EditorRig rig;
};

TEST_F (MachineView, DualShowsTheOtherMachinesProgramAsAMarkerAndMachineTwoRebindsTheKnobs)
{
    // Different programs for the two machines, 0 and 4, so that the lit button and the marker fall
    // on different buttons.
    rig.set ("dual", 1.0f);
    rig.set ("program", 0.0f);
    rig.set ("program2", 4.0f);
    rig.settle();

    EXPECT_TRUE (programButton (0).getToggleState());
    EXPECT_EQ (programButton (0).onColour, amber);
    EXPECT_TRUE (programButton (4).markerShown);
    EXPECT_EQ (programButton (4).markerColour, blue);
    EXPECT_EQ (rig.editor->getMachinePanel().title(), "MACHINE 1");
    EXPECT_EQ (rig.editor->getMachinePanel().titleColour(), machine1Title);
    EXPECT_TRUE (rig.control<hyui::Pill> ("machine1").getToggleState());

    // The panel counts machines from 0, so 1 is MACHINE 2. The roles now swap: button 4 is lit in
    // blue and button 0 carries the amber marker of the machine that is hidden.
    rig.click ("machine2");
    EXPECT_EQ (rig.editor->getMachinePanel().getShownMachine(), 1);
    EXPECT_TRUE (programButton (4).getToggleState());
    EXPECT_FALSE (programButton (0).getToggleState());
    EXPECT_EQ (programButton (4).onColour, blue);
    EXPECT_TRUE (programButton (0).markerShown);
    EXPECT_EQ (programButton (0).markerColour, amber);
    EXPECT_FALSE (programButton (4).markerShown);
    EXPECT_EQ (rig.editor->getMachinePanel().title(), "MACHINE 2");
    EXPECT_EQ (rig.editor->getMachinePanel().titleColour(), machine2Title);
    EXPECT_TRUE (rig.control<hyui::Pill> ("machine2").getToggleState());
    EXPECT_FALSE (rig.control<hyui::Pill> ("machine1").getToggleState());

    EXPECT_EQ (knobLabels(), juce::StringArray ({ "ECHO TIME", "REPEATS", "", "PREDELAY" }));
    EXPECT_EQ (machineKnob (0).colour, blue);
    // The second machine's parameters carry a 2 at the end of their ids. The check against plain
    // "echo" shows that the first machine's binding was dropped and not merely joined by a new
    // one.
    EXPECT_TRUE (follows (machineKnob (0), "echo2"));
    EXPECT_TRUE (follows (machineKnob (1), "hf2"));
    EXPECT_TRUE (follows (machineKnob (3), "predelay2"));
    EXPECT_FALSE (follows (machineKnob (0), "echo"));
    EXPECT_TRUE (machineKnob (2).inactive);

    // A program button now sets the second machine's program.
    rig.click ("program1");
    // The first machine's program must stay at 0. Changing the program also changes what the knobs
    // stand for, so the labels and the binding of knob 1 are checked again.
    EXPECT_EQ (rig.valueOf ("program2"), 1.0f);
    EXPECT_EQ (rig.valueOf ("program"), 0.0f);
    EXPECT_EQ (knobLabels(), juce::StringArray ({ "DELAY LEFT", "DELAY RIGHT", "", "PREDELAY" }));
    EXPECT_TRUE (follows (machineKnob (1), "rdelay2"));
}

TEST_F (MachineView, BothMachinesOnOneProgramShowNoMarker)
{
    rig.set ("dual", 1.0f);
    rig.set ("program", 3.0f);
    rig.set ("program2", 3.0f);
    rig.settle();
    // With both on program 3, the other machine's program is the button already lit, so none of
    // the six buttons gets a marker.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE (programButton (i).markerShown) << i;
    EXPECT_TRUE (programButton (3).getToggleState());
}

TEST_F (MachineView, DualOffShowsTheFirstMachineAndDisablesTheDualControls)
{
    rig.set ("dual", 1.0f);
    rig.settle();
    for (const auto* id : { "machine2", "parallel", "series", "balance" })
        EXPECT_TRUE (rig.control<juce::Component> (id).isEnabled()) << id;
    // Shows the second machine first, so that the return to the first when DUAL goes off is a
    // visible change.
    rig.click ("machine2");
    ASSERT_EQ (rig.editor->getMachinePanel().getShownMachine(), 1);

    rig.set ("dual", 0.0f);
    rig.settle();
    EXPECT_EQ (rig.editor->getMachinePanel().getShownMachine(), 0);
    EXPECT_EQ (rig.editor->getMachinePanel().title(), "MACHINE");
    EXPECT_EQ (rig.editor->getMachinePanel().titleColour(), bright);
    for (const auto* id : { "machine2", "parallel", "series", "balance" })
        EXPECT_FALSE (rig.control<juce::Component> (id).isEnabled()) << id;
    EXPECT_TRUE (follows (machineKnob (0), "time"));

    // MACHINE 2 does nothing while DUAL is off.
    rig.editor->findChildWithID ("machine2")->setEnabled (true);
    // The button was enabled by hand just above, so its disabled state cannot be what stops the
    // click: the switch itself has to refuse while DUAL is off.
    rig.click ("machine2");
    EXPECT_EQ (rig.editor->getMachinePanel().getShownMachine(), 0);
}

TEST_F (MachineView, SpaceHasOneFixedDecayKnobAndDimsTheUnusedOnes)
{
    rig.click ("program5");
    EXPECT_EQ (rig.valueOf ("program"), 5.0f);

    // The same component is reused when the program changes, so this reference still serves after
    // the return to program 0.
    auto& decay = machineKnob (0);
    EXPECT_EQ (decay.label, "DECAY");
    EXPECT_TRUE (decay.inactive);
    EXPECT_EQ (decay.fixedText, "10 s fixed");
    EXPECT_FALSE (takesClicks (decay)) << "an inactive knob ignores the mouse";
    EXPECT_EQ (decay.getTooltip(), "Space has one fixed 10 s decay; only the predelay acts.");
    // Knobs 1 and 2 have no role on this program and lose their labels; knob 3 keeps its live
    // predelay.
    for (int k : { 1, 2 })
    {
        EXPECT_TRUE (machineKnob (k).inactive);
        EXPECT_EQ (machineKnob (k).label, "");
    }
    EXPECT_TRUE (follows (machineKnob (3), "predelay"));

    // Back on Reverb every knob is live again and untouched by Space's texts.
    rig.click ("program0");
    EXPECT_FALSE (decay.inactive);
    EXPECT_TRUE (takesClicks (decay));
    EXPECT_EQ (decay.getTooltip(), "");
    // The step count must come back with the binding. Sixteen steps are few enough to get one tick
    // each.
    EXPECT_EQ (decay.stepCount, 16);
    EXPECT_EQ (decay.tickCount(), 16);
}

TEST_F (MachineView, EchoRepeatsReadsTheLoopGainOfTheHighDecayLever)
{
    rig.set ("program", 4.0f);
    rig.settle();
    auto& repeats = machineKnob (1);
    EXPECT_EQ (repeats.label, "REPEATS");
    EXPECT_TRUE (follows (repeats, "hf"));
    // Stops the test if no text function is set, since the lines below call it.
    ASSERT_TRUE (repeats.valueToText != nullptr);
    // The function takes the parameter's real value, here the step numbers 0 to 3 of a four-step
    // lever, and returns the percentage to print.
    EXPECT_EQ (repeats.valueToText (0.0), "41 %");
    EXPECT_EQ (repeats.valueToText (1.0), "59 %");
    EXPECT_EQ (repeats.valueToText (2.0), "75 %");
    EXPECT_EQ (repeats.valueToText (3.0), "91 %");
    EXPECT_EQ (repeats.stepCount, 4);
    EXPECT_EQ (machineKnob (0).tickCount(), 9) << "a 64-step echo time shows nine ticks";

    // Leaving Echo drops the REPEATS texts from the high decay knob.
    rig.set ("program", 0.0f);
    rig.settle();
    // On program 0 HIGH DECAY is knob 2, while REPEATS was knob 1. A text function left behind on
    // knob 1 would print loop gains for another parameter.
    EXPECT_TRUE (machineKnob (1).valueToText == nullptr);
    EXPECT_EQ (machineKnob (2).label, "HIGH DECAY");
}

TEST_F (MachineView, SyncRebindsPrePlusBetweenMillisecondsAndNoteValues)
{
    auto& prePlus = rig.control<hyui::Knob> ("preplus");
    EXPECT_TRUE (follows (prePlus, "preplus"));
    // Eleven ticks mark a knob without steps. After the click the note values have ten steps and
    // so ten ticks, which tells the two bindings apart by the dial alone, as the label stays the
    // same.
    EXPECT_EQ (prePlus.tickCount(), 11);

    rig.click ("presync");
    EXPECT_EQ (rig.valueOf ("presync"), 1.0f);
    EXPECT_TRUE (follows (prePlus, "prenote"));
    EXPECT_EQ (prePlus.stepCount, 10);
    EXPECT_EQ (prePlus.tickCount(), 10);
    EXPECT_EQ (prePlus.label, "PRE+");

    rig.click ("presync");
    EXPECT_TRUE (follows (prePlus, "preplus"));
    EXPECT_EQ (prePlus.tickCount(), 11);
}

TEST_F (MachineView, WetOnlyDisablesMixAndItsLock)
{
    auto& mix = rig.control<hyui::Knob> ("mix");
    auto& lock = rig.control<hyui::Lock> ("mixlock");
    EXPECT_TRUE (mix.isEnabled());

    rig.click ("wetonly");
    EXPECT_EQ (rig.valueOf ("wetonly"), 1.0f);
    EXPECT_FALSE (mix.isEnabled());
    EXPECT_FALSE (lock.isEnabled());

    // Switched on by a click but off through the parameter, so the enabled state has to follow the
    // parameter and not just the button.
    rig.set ("wetonly", 0.0f);
    rig.settle();
    EXPECT_TRUE (mix.isEnabled());
    EXPECT_TRUE (lock.isEnabled());
}

// Counts the change gestures the processor sees.
struct GestureCounter : juce::AudioProcessorListener
{
    int begun = 0;
    // This and the next override are empty because the JUCE listener interface declares both as
    // pure virtual; only the start of a gesture is counted.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
};

TEST_F (MachineView, ProgramAndRoutingClicksSetTheirParameterInOneGestureOnlyWhenItChanges)
{
    // The listener lives on the stack and has to be removed before the test returns. The checks in
    // between are EXPECTs, which do not leave the function early, so the removal at the end is
    // reached.
    GestureCounter gestures;
    rig.processor.addListener (&gestures);

    rig.click ("program0");
    EXPECT_EQ (gestures.begun, 0) << "REVERB is already on";
    rig.click ("program2");
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (rig.valueOf ("program"), 2.0f);
    EXPECT_TRUE (rig.control<hyui::Pill> ("program2").getToggleState());

    rig.set ("dual", 1.0f);
    rig.settle();
    // Starts the count afresh after DUAL was switched on. Of the two clicks on SERIES that follow,
    // only the first changes the routing, so one gesture is expected.
    gestures.begun = 0;
    rig.click ("series");
    rig.click ("series");
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (rig.valueOf ("routing"), 1.0f);
    EXPECT_TRUE (rig.control<hyui::Pill> ("series").getToggleState());
    EXPECT_FALSE (rig.control<hyui::Pill> ("parallel").getToggleState());
    rig.click ("parallel");
    EXPECT_EQ (rig.valueOf ("routing"), 0.0f);
    EXPECT_TRUE (rig.control<hyui::Pill> ("parallel").getToggleState());

    rig.processor.removeListener (&gestures);
}

TEST_F (MachineView, PowerFlipsBypassAndLightsWhileProcessing)
{
    auto& power = rig.control<hyui::Pill> ("power");
    // The light is the inverse of the parameter: bypass 0 means lit, bypass 1 means dark.
    EXPECT_TRUE (power.getToggleState());

    rig.click ("power");
    EXPECT_EQ (rig.valueOf ("bypass"), 1.0f);
    EXPECT_FALSE (power.getToggleState());

    rig.click ("power");
    EXPECT_EQ (rig.valueOf ("bypass"), 0.0f);
    EXPECT_TRUE (power.getToggleState());
}

TEST_F (MachineView, MetersTakeThePeaksTheAudioLeftAndLightClip)
{
    // Written as the audio side would leave them: 1.0 is 0 dB, the top segment, and 0.5 is about
    // -6 dB, which is segment 21 on the OUTPUT meter. The lower limits of 21 and 20 below leave
    // room for the fall while settling; the held peak does not fall yet, so it must be exactly 23.
    rig.processor.inputLevel = 1.0f;
    rig.processor.outputPeak = 0.5f;
    rig.processor.clipCount = 3;
    rig.settle();

    auto& input = rig.control<hyui::Meter> ("inputMeter");
    auto& output = rig.control<hyui::Meter> ("outputMeter");
    EXPECT_EQ (input.holdSegment(), 23);
    EXPECT_GE (input.litSegment(), 21) << "the bar falls back 30 dB/s from the top";
    EXPECT_TRUE (input.clipShown());
    EXPECT_GE (output.litSegment(), 20);
    // Taking a peak also sets it back to zero, so a later reading covers only what came after.
    EXPECT_EQ (rig.processor.inputLevel.load(), 0.0f) << "the editor takes the peak";
    EXPECT_EQ (rig.processor.outputPeak.load(), 0.0f);
}

TEST_F (MachineView, SlotButtonsHistoryAndMixLockFollowTheProcessor)
{
    EXPECT_TRUE (rig.control<hyui::Pill> ("slotA").getToggleState());
    EXPECT_FALSE (rig.control<juce::Button> ("undo").isEnabled());
    EXPECT_FALSE (rig.control<juce::Button> ("redo").isEnabled());

    auto& duck = rig.parameter ("duck");
    // Begin and end enclose the change as a drag on a control would. The undo button is enabled
    // only once the rig has settled.
    duck.beginChangeGesture();
    duck.setValueNotifyingHost (0.6f);
    duck.endChangeGesture();
    rig.settle();
    EXPECT_TRUE (rig.control<juce::Button> ("undo").isEnabled());

    rig.click ("undo");
    EXPECT_NEAR (duck.getValue(), 0.0f, 1e-6f);
    EXPECT_TRUE (rig.control<juce::Button> ("redo").isEnabled());

    rig.click ("slotB");
    // Slots count from 0, so B is 1.
    EXPECT_EQ (rig.processor.getActiveSlot(), 1);
    EXPECT_TRUE (rig.control<hyui::Pill> ("slotB").getToggleState());
    EXPECT_FALSE (rig.control<hyui::Pill> ("slotA").getToggleState());

    rig.click ("mixlock");
    EXPECT_TRUE (rig.processor.getMixLock());
    // Released on the processor and not by a click, so the button has to pick up the new state by
    // itself.
    rig.processor.setMixLock (false);
    rig.settle();
    EXPECT_FALSE (rig.control<hyui::Lock> ("mixlock").getToggleState());
}
} // namespace
