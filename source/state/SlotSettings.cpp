/*
 * Reads and moves the parameters that a slot covers. The list from findSlotParameters fixes the
 * order of a slot's values, which carry no ids, so a captured slot only fits the list it was taken
 * with. Captures are compared with a tolerance, and changes go to the host as complete gestures.
 */
#include "state/SlotSettings.h"

#include "processor/ParameterIds.h"
#include "state/StateProperties.h"

#include <cmath>

namespace halyard
{
bool operator== (const SlotSettings& a, const SlotSettings& b)
{
    if (a.values.size() != b.values.size() || a.preset != b.preset || a.presetFile != b.presetFile)
        return false;

    // The test is negated so that a NaN makes the slots differ.
    for (size_t i = 0; i < a.values.size(); ++i)
        if (! (std::abs (a.values[i] - b.values[i]) <= 1.0e-5f))
            return false;
    return true;
}

SlotParameters findSlotParameters (const juce::AudioProcessor& processor)
{
    SlotParameters found;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->isAutomatable() && ranged->paramID != param::bypass)
                found.push_back (ranged);
    return found;
}

SlotSettings captureSlotSettings (const SlotParameters& parameters, const juce::ValueTree& state)
{
    SlotSettings slot;
    slot.values.reserve (parameters.size());
    for (const auto* parameter : parameters)
        slot.values.push_back (parameter->getValue());
    slot.preset = state.getProperty (property::preset).toString();
    slot.presetFile = state.getProperty (property::presetFile).toString();
    return slot;
}

void setWithGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    // A NaN difference counts as a change.
    if (std::abs (parameter.getValue() - normalised) <= 1.0e-6f)
        return;

    // Begin must come before the value moves, since the session records the old settings when it
    // hears the gesture start.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}
} // namespace halyard
