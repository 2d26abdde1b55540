#pragma once

#include "machine/Machine.h"
#include "processor/GainRamp.h"

#include <array>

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

    // Runs machine 2 over a stretch of the machines' input and turns machine 1's wet pair, in place,
    // into the balanced wet pair of both machines.
    void process (const float* input, float* wetLeft, float* wetRight, int numSamples, Machine& machine2) noexcept;

    // True once "dual" is off and both ramps have settled with machine 2 silent.
    bool hasFinished (bool dualOn) const noexcept;

    bool active = false;
    GainRamp gain1, gain2, series;

private:
    static constexpr int runLength = 256;

    void processRun (const float* input, float* wetLeft, float* wetRight, int numSamples, Machine& machine2) noexcept;

    // One run's machine 2 input and output, and the balance gains of each sample.
    struct Run
    {
        std::array<float, runLength> input, left, right, wetGain, dryGain, gain1, gain2;
    } run;
};
} // namespace halyard
