#pragma once

#include "editor/Fader.h"
#include "editor/Knob.h"
#include "editor/Pill.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

namespace hyui
{
// The machine side of the window: the program keys, the four levers, the DUAL row and the
// balance fader. It shows one machine at a time and binds the levers to that machine's
// parameters for its program. Its controls are direct children of the window.
class MachinePanel
{
public:
    using Placer = std::function<void (juce::Component&, juce::Rectangle<float>)>;

    explicit MachinePanel (juce::AudioProcessorValueTreeState& parametersToShow);

    void addTo (juce::Component& window);
    void setScale (float newScale);
    void layOut (const Placer& place);

    // Brings the controls into step with the parameters.
    void refresh();
    void showMachine (int machine);

    int getShownMachine() const { return shownMachine; }
    juce::String title() const;
    juce::Colour titleColour() const;

private:
    void setUpProgramButtons();
    void setUpMachineKnobs();
    void setUpDualRow();
    void layOutBalanceFader();

    void refreshMachineView (bool dual);
    void refreshProgramButtons (int program, int otherProgram);
    void refreshRouting (bool dual);
    void bindMachineKnobs (int program, int machine);
    void bindMachineKnob (size_t position, int program, int machine);

    juce::String programParameterOf (int machine) const;

    juce::AudioProcessorValueTreeState& parameters;
    juce::Component* window = nullptr;
    float scale = 1.0f;

    std::array<Knob, 4> machineKnobs;
    std::array<std::unique_ptr<juce::SliderParameterAttachment>, 4> machineAttachments;
    std::array<Pill, 6> programButtons;
    Pill dualButton, machine1Button, machine2Button, parallelButton, seriesButton;
    Fader balanceFader;
    std::unique_ptr<juce::ButtonParameterAttachment> dualAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> balanceAttachment;

    int shownMachine = 0;
    int lastProgram = -1;
    int lastMachine = -1;
    int lastOtherProgram = -2;
    bool lastDual = false;

    JUCE_DECLARE_NON_COPYABLE (MachinePanel)
};
} // namespace hyui
