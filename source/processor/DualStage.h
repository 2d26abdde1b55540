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

    // Audio stopped: machine 2 prepared with its settings and stopped, the ramps at their targets.
    void prepare (double sampleRate, const MachineSettings& settings, const Controls& controls);

    // Machine 2 takes settings that changed whether it runs or not, so it is ready when "dual" comes on.
    void applySettings (const MachineSettings& settings) noexcept;

    // Once per block; "dual" on starts machine 2, which runs until stopIfFinished stops it.
    void updateGains (const Controls& controls, bool snap) noexcept;

    // Machine 2 stopped, to start from silence.
    void reset() noexcept;

    // Machine 2 starts from silence, running on if it runs.
    void clearMachine() noexcept { machine2.reset(); }

    // Runs machine 2 over a stretch of the machines' input and turns machine 1's wet pair, in place,
    // into the balanced wet pair of both machines.
    void process (const float* input, float* wetLeft, float* wetRight, int numSamples) noexcept;

    // At the end of a block: stops machine 2 once "dual" is off and both ramps have settled with it silent.
    void stopIfFinished (bool dualOn) noexcept;

    bool isActive() const noexcept { return active; }
    Machine& secondMachine() noexcept { return machine2; }

private:
    static constexpr int runLength = 256;

    void processRun (const float* input, float* wetLeft, float* wetRight, int numSamples) noexcept;

    Machine machine2;
    MachineSettings lastSettings;
    int rampSamples = 1;
    bool active = false;
    GainRamp gain1, gain2, series;

    // One run's machine 2 input and output, and the balance gains of each sample.
    struct Run
    {
        std::array<float, runLength> input, left, right, wetGain, dryGain, gain1, gain2;
    } run;
};
} // namespace halyard
