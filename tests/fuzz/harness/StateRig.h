#pragma once

#include "processor/ParameterLayout.h"
#include "state/SlotSettings.h"

#include <cmath>

// The parameter tree and slot list exactly as the plug-in builds them, on a processor that does
// nothing else.
class StateRig : public juce::AudioProcessor
{
public:
    StateRig() = default;

    const juce::String getName() const override { return "StateRig"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState parameters { *this, nullptr, "Halyard", halyard::createParameterLayout() };
    const halyard::SlotParameters slotParameters = halyard::findSlotParameters (*this);
};

// Whatever the input, every parameter and every slot value stays a normalised number.
inline void requireSoundSettings (const StateRig& rig, const halyard::SlotSettings& other)
{
    auto sound = [] (float v) { return std::isfinite (v) && v >= 0.0f && v <= 1.0f; };
    for (const auto* parameter : rig.getParameters())
        if (! sound (parameter->getValue()))
            __builtin_trap();
    if (other.values.size() != rig.slotParameters.size())
        __builtin_trap();
    for (auto v : other.values)
        if (! sound (v))
            __builtin_trap();
}

// The framework's message thread, as a host provides it; it stays up until the process ends.
inline void startFramework()
{
    [[maybe_unused]] static const bool started = (juce::initialiseJuce_GUI(), true);
}
