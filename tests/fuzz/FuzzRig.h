#pragma once

#include "processor/ParameterTreeHost.h"
#include "state/SlotSettings.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// The parameter tree and slot list exactly as the plug-in builds them.
class FuzzRig : public halyard::ParameterTreeHost
{
public:
    const halyard::SlotParameters slotParameters = halyard::findSlotParameters (*this);
};

// Whatever the input, every parameter and every slot value stays a normalised number.
inline void requireSoundSettings (const FuzzRig& rig, const halyard::SlotSettings& other)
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
