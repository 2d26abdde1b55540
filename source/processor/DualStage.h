#pragma once

#include "machine/Machine.h"
#include "processor/GainRamp.h"

namespace halyard
{
// The second machine beside the first (parallel) or after it (series), mixed with an
// equal-power balance. Every change ramps over 30 ms.
class DualStage
{
public:
    struct Controls
    {
        bool on = false;
        float balance = 0.5f;
        bool series = false;
    };

    void updateGains (const Controls& controls, double sampleRate, bool snap) noexcept;

    // Runs machine 2 for one sample and returns the balanced wet pair of both machines.
    StereoSample process (float input, StereoSample machine1Wet, Machine& machine2) noexcept;

    // True once "dual" is off and both ramps have settled with machine 2 silent.
    bool hasFinished (bool dualOn) const noexcept;

    bool active = false;
    GainRamp gain1, gain2, series;
};
} // namespace halyard
