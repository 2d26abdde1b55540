#pragma once

#include "machine/Machine.h"
#include "processor/BlockRing.h"
#include "processor/DualStage.h"
#include "processor/SignalChain.h"

#include <array>
#include <cstdint>

namespace halyard
{
// What the effect needs of the parameters, read once per block. Machine 1's "active" is the power
// switch: off, the effect fades to the dry signal and then passes it through.
struct EffectSettings
{
    MachineSettings machine1, machine2;
    ChainSettings chain;
    DualStage::Controls dual;
};

// What one block leaves for the meters: the largest converter input of the running machines as a
// fraction of the clip level (1 = clipping), the largest output sample and the converters' clips.
struct EffectMeters
{
    float inputLevel = 0.0f;
    float outputPeak = 0.0f;
    int32_t clips = 0;
};

// The whole effect, block by block: both machines, the chain around them and the dry path, which is
// delayed to stay aligned with the wet signal. The caller flushes denormals while it processes.
class Effect
{
public:
    // Audio stopped: every buffer sized for the rate, everything starting from silence. One channel
    // in feeds both input sides; one channel out takes the left only.
    void prepare (double sampleRate, int numInputs, int numOutputs, const EffectSettings& settings);

    // The next block starts from silence: machines, dry path and chain cleared, every ramp at its target.
    void reset() noexcept { resetPending = true; }

    // Once prepared, a block of one or more samples from the prepared number of input channels to the
    // prepared number of output channels, which may be the same memory.
    EffectMeters process (const EffectSettings& settings, const float* const* inputs, float* const* outputs,
                          int numSamples) noexcept;

    // Which build of the block path prepare chooses, for the effect and its machines (see Machine).
    void useInstructionSet (Machine::InstructionSet set) noexcept;

    bool isPrepared() const noexcept { return numInputs != 0; }
    int outputChannels() const noexcept { return numOutputs; }

    // How many samples late both the wet and the dry signal are.
    int latency() const noexcept { return latencySamples; }

private:
    // Where one block's samples come from and go to.
    struct BlockChannels
    {
        const float* inLeft;
        const float* inRight;
        float* outLeft;
        float* outRight;
        bool stereoOut;
        int numSamples;
    };

    // Per-sample values handed from one stage to the next within a stretch of a block.
    static constexpr int stretchLength = 256;
    struct Stretch
    {
        std::array<float, stretchLength> dryLeft, dryRight, machineInput, detector, wetLeft, wetRight, wetGain, dryGain, monoFold;
        std::array<double, stretchLength> envelope;
    };

    void applySettings (const EffectSettings& settings) noexcept;
    void updatePassThrough (bool active) noexcept;
    void processSamples (const BlockChannels& block, float& peak) noexcept;
    void processSamplesBaseline (const BlockChannels& block, float& peak) noexcept;
    void processSamplesV3 (const BlockChannels& block, float& peak) noexcept;
    bool restsThroughSilence (const BlockChannels& block) const noexcept;
    void restThroughSilence (const BlockChannels& block) noexcept;
    void takeDry (const float* inLeft, const float* inRight, int numSamples) noexcept;
    void takeInput (const float* inLeft, const float* inRight, int numSamples) noexcept;
    void processStretch (const BlockChannels& block, float& peak) noexcept;
    void runMachines (int numSamples, bool stereoOut) noexcept;
    void mixStereo (const BlockChannels& block, float& peak) noexcept;
    void mixMono (const BlockChannels& block, float& peak) noexcept;
    void passSamplesThrough (const BlockChannels& block, float& peak) noexcept;
    void delayDry (int numSamples, bool stereoOut) noexcept;
    void takeConverterMeters (EffectMeters& meters) noexcept;

    // processSamples as built for any x86-64, or built again for processors with AVX2 and fused
    // multiply-add; chosen at prepare.
    using SampleRunner = void (Effect::*) (const BlockChannels&, float&) noexcept;
    SampleRunner sampleRunner = &Effect::processSamplesBaseline;
    Machine::InstructionSet instructionSet = Machine::InstructionSet::fastest;

    Machine machine1;
    MachineSettings lastSettings1;
    DualStage dual;
    SignalChain chain;
    bool passThrough = false;
    bool resetPending = false;
    int numInputs = 0, numOutputs = 0;
    int latencySamples = 0;
    BlockRing dryLineL, dryLineR;
    Stretch stretch;
};
} // namespace halyard
