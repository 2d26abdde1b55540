#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// How the window's controls read and set the plug-in's parameters.
namespace hyui::binding
{
// The parameter's value in its own units (0 when there is no such parameter).
float plainValue (const juce::AudioProcessorValueTreeState& parameters, const juce::String& id);

bool isOn (const juce::AudioProcessorValueTreeState& parameters, const juce::String& id);

// Sets the value as one host gesture; a click on the value already set changes nothing.
void setFromClick (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float plainValue);

std::unique_ptr<juce::SliderParameterAttachment> attach (juce::AudioProcessorValueTreeState& parameters, juce::Slider& slider,
                                                         const juce::String& id);
std::unique_ptr<juce::ButtonParameterAttachment> attach (juce::AudioProcessorValueTreeState& parameters, juce::Button& button,
                                                         const juce::String& id);

// How many values a stepped parameter takes.
int stepCountOf (const juce::RangedAudioParameter& parameter);
} // namespace hyui::binding
