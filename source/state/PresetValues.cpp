/*
 * Turns a preset's real values into normalised parameter values, either to set them or to measure
 * how far the current settings have moved from them. Both paths share the same exclusions and the
 * same target calculation, so applying and comparing agree on what a preset means.
 */
#include "state/PresetValues.h"

#include "processor/ParameterIds.h"
#include "state/StateProperties.h"

#include <cmath>

namespace halyard
{
namespace
{
    bool keepsItsValue (const juce::RangedAudioParameter& parameter, bool mixLocked)
    {
        const auto& id = parameter.paramID;
        return id == param::bypass || id == param::wetonly || (mixLocked && id == param::mix);
    }

    // The normalised value the preset sets the parameter to.
    float presetTarget (const juce::RangedAudioParameter& parameter, const PresetValueMap& values)
    {
        // A missing or non-finite value means the default; other values are limited to the
        // parameter's range by the conversion.
        const auto found = values.find (parameter.paramID);
        if (found == values.end() || ! std::isfinite (found->second))
            return parameter.getDefaultValue();
        return parameter.convertTo0to1 (found->second);
    }
} // namespace

void applyPresetValues (const SlotParameters& parameters,
                        juce::ValueTree& state,
                        const PresetValueMap& values,
                        const juce::String& name,
                        const juce::String& file)
{
    const bool mixLocked = state.getProperty (property::mixLock, false);
    for (auto* parameter : parameters)
        if (! keepsItsValue (*parameter, mixLocked))
            setWithGesture (*parameter, presetTarget (*parameter, values));

    state.setProperty (property::preset, name, nullptr);
    state.setProperty (property::presetFile, file, nullptr);
}

bool differsFromPreset (const SlotParameters& parameters, const PresetValueMap& reference, bool mixLocked)
{
    // Compares normalised values: 0.50005 against a target of 0.5 counts as unchanged, 0.5002 as
    // modified.
    for (const auto* parameter : parameters)
        if (! keepsItsValue (*parameter, mixLocked) && std::abs (parameter->getValue() - presetTarget (*parameter, reference)) > 1.0e-4f)
            return true;
    return false;
}
} // namespace halyard
