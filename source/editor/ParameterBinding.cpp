/*
 * Looks parameters up by ID and converts between the host's 0..1 values and plain units. An
 * unknown ID is tolerated: reads give 0, writes do nothing and attach returns null.
 */
#include "editor/ParameterBinding.h"

namespace hyui::binding
{
float plainValue (const juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
{
    const auto* parameter = parameters.getParameter (id);
    return parameter != nullptr ? parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue())) : 0.0f;
}

bool isOn (const juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
{
    return plainValue (parameters, id) >= 0.5f;
}

void setFromClick (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float plainValue)
{
    auto* parameter = parameters.getParameter (id);
    if (parameter == nullptr)
        return;

    // Snapped first, so that the comparison below is made with a value the parameter can really
    // take.
    const auto wanted = parameter->convertTo0to1 (parameter->getNormalisableRange().snapToLegalValue (plainValue));
    if (std::abs (wanted - parameter->getValue()) < 1.0e-6f)
        return;

    // Hosts expect the change between a begin and an end to record it as one edit.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (wanted);
    parameter->endChangeGesture();
}

std::unique_ptr<juce::SliderParameterAttachment> attach (juce::AudioProcessorValueTreeState& parameters, juce::Slider& slider,
                                                         const juce::String& id)
{
    // The caller owns the attachment and must destroy it before the slider and the parameter it
    // refers to.
    if (auto* parameter = parameters.getParameter (id))
        return std::make_unique<juce::SliderParameterAttachment> (*parameter, slider);
    return {};
}

std::unique_ptr<juce::ButtonParameterAttachment> attach (juce::AudioProcessorValueTreeState& parameters, juce::Button& button,
                                                         const juce::String& id)
{
    if (auto* parameter = parameters.getParameter (id))
        return std::make_unique<juce::ButtonParameterAttachment> (*parameter, button);
    return {};
}

int stepCountOf (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    // Needs a non-zero interval. A range of 0..1 in steps of 0.1 gives 10 + 1 = 11; rounding
    // absorbs float error in the division.
    return juce::roundToInt ((range.end - range.start) / range.interval) + 1;
}
} // namespace hyui::binding
