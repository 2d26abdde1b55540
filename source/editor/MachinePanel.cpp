/*
 * Drives the machine controls from the parameters and writes clicks back to them. The constructor
 * does the wiring that does not depend on a program; refresh() then reads the dual, program and
 * routing parameters, rebinds the knobs when the view has changed and sets the button states.
 * Program and routing clicks only write a parameter, so their buttons follow at the next
 * refresh(), while choosing a machine refreshes at once. setScale() must come before layOut(),
 * because the fader's bounds use the stored scale.
 */
#include "editor/MachinePanel.h"

#include "editor/Background.h"
#include "editor/ControlTable.h"
#include "editor/Layout.h"
#include "editor/Palette.h"
#include "editor/ParameterBinding.h"
#include "editor/Pictures.h"
#include "machine/MachineSettings.h"
#include "machine/SharedTables.h"
#include "processor/ParameterIds.h"

namespace hyui
{
namespace param = halyard::param;

MachinePanel::MachinePanel (juce::AudioProcessorValueTreeState& parametersToShow) : parameters (parametersToShow)
{
    setUpMachineKnobs();
    setUpProgramButtons();
    setUpDualRow();
}

// Sets what stays the same for all programs. Labels, attachments and step counts are left to
// bindMachineKnob(), which also replaces the amber while machine 2 is shown.
void MachinePanel::setUpMachineKnobs()
{
    for (size_t k = 0; k < machineKnobs.size(); ++k)
    {
        auto& knob = machineKnobs[k];
        knob.cap = pictures::machineCap();
        knob.shadowPicture = pictures::machineShadow();
        knob.gapAbove = 14.0f;
        knob.gapBelow = 14.0f;
        knob.colour = palette::amber;
        knob.setComponentID ("knob" + juce::String (k));
    }
}

void MachinePanel::setUpProgramButtons()
{
    for (int i = 0; i < static_cast<int> (programButtons.size()); ++i)
    {
        auto& button = programButtons[static_cast<size_t> (i)];
        const auto name = halyard::programNames[static_cast<size_t> (i)];
        button.text = juce::String (name.data(), name.size()).toUpperCase();
        button.onColour = palette::amber;
        button.fontSize = 13.5f;
        button.setTooltip (controls::programTooltips()[static_cast<size_t> (i)]);
        button.setComponentID ("program" + juce::String (i));
        button.hasLed = true;
        // The machine is looked up at the time of the click, so one handler serves both: button 3
        // writes 3 to program2 while machine 2 is shown, and to program otherwise.
        button.onClick = [this, i]
        { binding::setFromClick (parameters, programParameterOf (shownMachine), static_cast<float> (i)); };
    }
}

void MachinePanel::setUpDualRow()
{
    const std::array<Pill*, 5> row { &dualButton, &machine1Button, &machine2Button, &parallelButton, &seriesButton };
    for (size_t i = 0; i < row.size(); ++i)
        controls::applyLook (*row[i], controls::dualRow()[i]);

    dualButton.setClickingTogglesState (true);
    // An attachment refers to its control, so the class declares the attachments after the
    // controls and they are destroyed first.
    dualAttachment = binding::attach (parameters, dualButton, param::dual);
    machine1Button.onClick = [this] { showMachine (0); };
    machine2Button.onClick = [this] { showMachine (binding::isOn (parameters, param::dual) ? 1 : 0); };
    parallelButton.onClick = [this] { binding::setFromClick (parameters, param::routing, 0.0f); };
    seriesButton.onClick = [this] { binding::setFromClick (parameters, param::routing, 1.0f); };

    balanceFader.leftColour = palette::amber;
    balanceFader.rightColour = palette::blue;
    balanceFader.setTooltip (controls::balanceTooltip);
    balanceFader.setComponentID (param::balance);
    balanceAttachment = binding::attach (parameters, balanceFader, param::balance);
}

void MachinePanel::addTo (juce::Component& newWindow)
{
    window = &newWindow;
    for (auto& knob : machineKnobs)
        window->addAndMakeVisible (knob);
    for (auto& button : programButtons)
        window->addAndMakeVisible (button);
    for (auto* pill : { &dualButton, &machine1Button, &machine2Button, &parallelButton, &seriesButton })
        window->addAndMakeVisible (pill);
    // The value popup becomes a child of the window, so the pointer must have been stored by now.
    balanceFader.setPopupDisplayEnabled (true, true, window, 2000);
    window->addAndMakeVisible (balanceFader);
}

void MachinePanel::setScale (float newScale)
{
    scale = newScale;
    for (auto& knob : machineKnobs)
        knob.scale = scale;
    for (auto& button : programButtons)
        button.scale = scale;
    for (auto* pill : { &dualButton, &machine1Button, &machine2Button, &parallelButton, &seriesButton })
        pill->scale = scale;
    balanceFader.scale = scale;
}

void MachinePanel::layOut (const Placer& place)
{
    const std::array<Pill*, 5> dualRow { &dualButton, &machine1Button, &machine2Button, &parallelButton, &seriesButton };
    for (size_t i = 0; i < programButtons.size(); ++i)
        place (programButtons[i], layout::programButtons()[i]);
    for (size_t i = 0; i < dualRow.size(); ++i)
        place (*dualRow[i], layout::dualButtons()[i]);
    for (size_t i = 0; i < machineKnobs.size(); ++i)
        place (machineKnobs[i], layout::machineKnobs()[i]);
    layOutBalanceFader();
}

// The slider keeps min(12, height / 2) pixels free at each end for its thumb; the fader
// overhangs the track by that much so that its ends fall on the track's.
void MachinePanel::layOutBalanceFader()
{
    const auto track = layout::balanceTrack();
    const auto h = juce::roundToInt (30.0f * scale);
    const auto x1 = juce::roundToInt (track.x1 * scale);
    const auto x2 = juce::roundToInt (track.x2 * scale);
    const auto cy = juce::roundToInt (track.cy * scale);
    // At scale 1 the height is 30, so d is 15 and m is 12: the track from 742 to 936 at height 161
    // gives bounds of (730, 146, 218, 30). At scale 0.5 the height is 15 and both d and m are 7.
    const auto d = h / 2;
    const auto m = std::min (d, 12);
    balanceFader.setBounds (x1 - m, cy - d, x2 - x1 + 2 * m, h);
}

// Reads lastDual and not the live parameter, so the title matches the view that
// refreshMachineView() last set up.
juce::String MachinePanel::title() const
{
    if (shownMachine == 1)
        return "MACHINE 2";
    return lastDual ? "MACHINE 1" : "MACHINE";
}

juce::Colour MachinePanel::titleColour() const
{
    if (shownMachine == 1)
        return palette::machine2Title;
    return lastDual ? palette::machine1Title : palette::bright;
}

void MachinePanel::showMachine (int machine)
{
    shownMachine = machine;
    refresh();
}

void MachinePanel::refresh()
{
    const auto dual = binding::isOn (parameters, param::dual);
    // Done before the view is refreshed, since shownMachine decides which program parameter is
    // read. Turning dual off while machine 2 is shown thus returns the view to the first machine.
    if (! dual)
        shownMachine = 0;

    refreshMachineView (dual);
    refreshRouting (dual);
}

void MachinePanel::refreshMachineView (bool dual)
{
    const auto program = juce::roundToInt (binding::plainValue (parameters, programParameterOf (shownMachine)));
    // Without dual the other program is -1, which equals no button index, so no marker is shown.
    const auto otherProgram = dual ? juce::roundToInt (binding::plainValue (parameters, programParameterOf (1 - shownMachine))) : -1;
    // Rebinding destroys and recreates the knob attachments, so it is skipped while nothing has
    // changed. The initial lastProgram of -1 lets the first call through.
    if (program == lastProgram && shownMachine == lastMachine && otherProgram == lastOtherProgram && dual == lastDual)
        return;

    // Must be worked out before bindMachineKnobs(), which overwrites lastMachine, and before
    // lastDual is updated below.
    const auto titleChanged = shownMachine != lastMachine || dual != lastDual;
    bindMachineKnobs (program, shownMachine);
    refreshProgramButtons (program, otherProgram);
    lastOtherProgram = otherProgram;
    lastDual = dual;

    machine1Button.setToggleState (shownMachine == 0, juce::dontSendNotification);
    machine2Button.setToggleState (shownMachine == 1, juce::dontSendNotification);
    for (juce::Component* control : std::initializer_list<juce::Component*> { &machine2Button, &parallelButton, &seriesButton, &balanceFader })
        control->setEnabled (dual);

    if (titleChanged && window != nullptr)
        window->repaint (background::machineTitleArea (scale));
}

void MachinePanel::refreshProgramButtons (int program, int otherProgram)
{
    const auto ownColour = shownMachine == 1 ? palette::blue : palette::amber;
    const auto otherColour = shownMachine == 1 ? palette::amber : palette::blue;

    for (int i = 0; i < static_cast<int> (programButtons.size()); ++i)
    {
        auto& button = programButtons[static_cast<size_t> (i)];
        button.onColour = ownColour;
        button.markerColour = otherColour;
        // The marker shows the other machine's program in that machine's colour. With programs 2
        // and 4, button 2 is on and button 4 is marked; when both machines run the same program
        // there is no marker.
        button.markerShown = otherProgram == i && program != otherProgram;
        button.setToggleState (program == i, juce::dontSendNotification);
        button.repaint();
    }
}

// Runs on every refresh(), outside the early return in refreshMachineView(), because a routing
// change alone does not alter the machine view. Without dual both buttons are off, whatever the
// routing holds.
void MachinePanel::refreshRouting (bool dual)
{
    const auto series = binding::plainValue (parameters, param::routing) >= 0.5f;
    parallelButton.setToggleState (dual && ! series, juce::dontSendNotification);
    seriesButton.setToggleState (dual && series, juce::dontSendNotification);
}

void MachinePanel::bindMachineKnobs (int program, int machine)
{
    // Keeps the index into the role table within its six programs.
    program = juce::jlimit (0, 5, program);
    for (size_t k = 0; k < machineKnobs.size(); ++k)
        bindMachineKnob (k, program, machine);

    lastProgram = program;
    lastMachine = machine;
}

void MachinePanel::bindMachineKnob (size_t position, int program, int machine)
{
    auto& knob = machineKnobs[position];
    // The old attachment has to go before the new one is made. While it still listened to the
    // knob, setting up the new range and value could write into the previous program's parameter.
    machineAttachments[position].reset();
    // Clears what the previous program may have left behind, as the branches below set these only
    // in some cases.
    knob.valueToText = nullptr;
    knob.stepCount = 0;

    const auto& role = controls::machineKnobRoles()[static_cast<size_t> (program)][position];
    knob.label = role.label;
    knob.inactive = role.parameter == nullptr;
    knob.fixedText = {};
    knob.colour = machine == 1 ? palette::blue : palette::amber;
    // An inactive knob has no parameter, so it lets mouse events through to whatever lies behind
    // it.
    knob.setInterceptsMouseClicks (! knob.inactive, ! knob.inactive);
    knob.setTooltip ({});

    if (program == static_cast<int> (halyard::ProgramId::space) && position == 0)
    {
        knob.fixedText = controls::spaceDecayText;
        knob.setTooltip (controls::spaceDecayTooltip);
    }

    if (! knob.inactive)
    {
        const auto id = juce::String (role.parameter) + (machine == 1 ? param::secondMachineSuffix : "");
        machineAttachments[position] = binding::attach (parameters, knob, id);
        // Only a parameter with an interval of 1 or more counts as stepped; for the others
        // stepCount stays 0, which the knob takes as continuous.
        if (const auto* parameter = parameters.getParameter (id); parameter != nullptr && parameter->getNormalisableRange().interval >= 1.0f)
            knob.stepCount = binding::stepCountOf (*parameter);
    }

    if (program == static_cast<int> (halyard::ProgramId::echo) && position == 1)
    {
        knob.valueToText = controls::echoRepeatsText;
        knob.setTooltip (controls::echoRepeatsTooltip);
    }

    knob.repaint();
}

juce::String MachinePanel::programParameterOf (int machine) const { return machine == 1 ? param::program2 : param::program; }
} // namespace hyui
