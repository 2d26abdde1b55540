#include "processor/Effect.h"

#include "machine/FastBuild.h"
#include "machine/Finite.h"
#include "machine/FloatQuad.h"
#include "machine/Rates.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace halyard
{
namespace
{
    // Running maxima in four vectors of four, so that no comparison waits on the one before; the
    // maximum comes out the same in any order.
    float peakOf (const float* samples, int numSamples) noexcept
    {
        using BitsQuad = uint32_t __attribute__ ((vector_size (4 * sizeof (float))));
        constexpr int vectors = 4;
        std::array<FloatQuad, vectors> peaks {};
        const auto takeFour = [samples] (FloatQuad& peak, int at) {
            FloatQuad x;
            std::memcpy (&x, samples + at, sizeof (x));
            const auto magnitude = (FloatQuad) ((BitsQuad) x & 0x7fffffffu);
            peak = magnitude > peak ? magnitude : peak;
        };
        int i = 0;
        for (; i + 4 * vectors <= numSamples; i += 4 * vectors)
            for (int v = 0; v < vectors; ++v)
                takeFour (peaks[(std::size_t) v], i + 4 * v);
        for (; i + 4 <= numSamples; i += 4)
            takeFour (peaks[0], i);
        for (const auto& other : peaks)
            peaks[0] = other > peaks[0] ? other : peaks[0];
        auto peak = std::max ({ peaks[0][0], peaks[0][1], peaks[0][2], peaks[0][3] });
        for (; i < numSamples; ++i)
            peak = std::max (peak, std::abs (samples[i]));
        return peak;
    }

    using SampleBits = uint64_t __attribute__ ((vector_size (4 * sizeof (uint64_t))));
    constexpr int samplesPerBits = static_cast<int> (sizeof (SampleBits) / sizeof (float));

    // Whether any of `stretch` samples has a bit set, OR-ed into four vectors side by side so that
    // no OR waits on the one before.
    template <int stretch>
    [[gnu::always_inline]] inline bool anyBitSet (const float* samples) noexcept
    {
        static_assert (stretch % (4 * samplesPerBits) == 0);
        const auto orInto = [] (SampleBits& any, const float* at) __attribute__ ((always_inline)) {
            SampleBits x;
            std::memcpy (&x, at, sizeof (x));
            any |= x;
        };
        SampleBits a {}, b {}, c {}, d {};
        for (int k = 0; k < stretch; k += 4 * samplesPerBits)
        {
            orInto (a, samples + k);
            orInto (b, samples + k + samplesPerBits);
            orInto (c, samples + k + 2 * samplesPerBits);
            orInto (d, samples + k + 3 * samplesPerBits);
        }
        const SampleBits all = (a | b) | (c | d);
        return (all[0] | all[1] | all[2] | all[3]) != 0;
    }

    // Whether every sample is +0.0, tested on their bits: 256 samples at a time, then 32.
    [[gnu::always_inline]] inline bool allPositiveZeros (const float* samples, int numSamples) noexcept
    {
        int i = 0;
        for (; i + 256 <= numSamples; i += 256)
            if (anyBitSet<256> (samples + i))
                return false;
        for (; i + 32 <= numSamples; i += 32)
            if (anyBitSet<32> (samples + i))
                return false;
        for (; i < numSamples; ++i)
            if (std::bit_cast<uint32_t> (samples[i]) != 0)
                return false;
        return true;
    }

    // Mono output folds the machine's pair down by how much the program's two sides are alike.
    float monoFoldDownGain (int program) noexcept
    {
        switch (static_cast<ProgramId> (program))
        {
            case ProgramId::reverb:
            case ProgramId::space: return 1.0f;
            case ProgramId::chorus: return 0.70711f;
            case ProgramId::delay:
            case ProgramId::phase:
            case ProgramId::echo: break;
        }
        return 0.5f;
    }

    float converterLevel (Machine& machine) noexcept
    {
        return static_cast<float> (machine.takeInputPeak() / Machine::converterClipLevel);
    }
} // namespace

void Effect::prepare (double sampleRate, int inputs, int outputs, const EffectSettings& settings)
{
    numInputs = std::clamp (inputs, 1, 2);
    numOutputs = std::clamp (outputs, 1, 2);

    lastSettings1 = settings.machine1;
    machine1.applySettings (settings.machine1);
    machine1.prepare (sampleRate);
    chain.prepare (sampleRate, settings.chain);
    dual.prepare (sampleRate, settings.machine2, settings.dual);

    latencySamples = machine1.resamplingLatency() + static_cast<int> (std::lround (sampleRate * 4.0 / coreRate));
    sampleRunner = instructionSet == Machine::InstructionSet::fastest && Machine::processorHasAvx2AndFma()
                       ? &Effect::processSamplesV3
                       : &Effect::processSamplesBaseline;
    dryLineL.allocate (latencySamples + stretchLength);
    dryLineR.allocate (latencySamples + stretchLength);
    passThrough = false;
}

EffectMeters Effect::process (const EffectSettings& settings, const float* const* inputs, float* const* outputs,
                              int numSamples) noexcept
{
    applySettings (settings);
    updatePassThrough (settings.machine1.active);

    const BlockChannels block { inputs[0], inputs[numInputs - 1], outputs[0], outputs[numOutputs - 1], numOutputs == 2, numSamples };
    EffectMeters meters;
    if (passThrough)
        passSamplesThrough (block, meters.outputPeak);
    else
        (this->*sampleRunner) (block, meters.outputPeak);
    takeConverterMeters (meters);

    dual.stopIfFinished (settings.dual.on);
    return meters;
}

// A pending reset clears the machines before they take their settings and the chain after it has
// taken its own, so that its Pre+ and width start at them.
void Effect::applySettings (const EffectSettings& settings) noexcept
{
    const auto resetNow = std::exchange (resetPending, false);
    if (resetNow)
    {
        machine1.reset();
        dryLineL.clear();
        dryLineR.clear();
        dual.reset();
    }

    if (! (settings.machine1 == lastSettings1))
    {
        machine1.applySettings (settings.machine1);
        lastSettings1 = settings.machine1;
    }
    dual.applySettings (settings.machine2);

    chain.setSettings (settings.chain);
    if (resetNow)
        chain.reset();
    dual.updateGains (settings.dual, resetNow);
}

// Powered off and faded to the dry signal, the effect passes the input through and the machines
// start from silence when it comes back on.
void Effect::updatePassThrough (bool active) noexcept
{
    const auto shouldPassThrough = ! active && machine1.wetGain() == 0.0f && machine1.dryGain() == 1.0f;
    if (shouldPassThrough && ! passThrough)
    {
        machine1.reset();
        dual.clearMachine();
    }
    passThrough = shouldPassThrough;
}

// The stretch's dry pair, delayed in place by the latency; a mono output uses only the left.
void Effect::delayDry (int numSamples, bool stereoOut) noexcept
{
    dryLineL.delay (stretch.dryLeft.data(), numSamples, latencySamples);
    if (stereoOut)
        dryLineR.delay (stretch.dryRight.data(), numSamples, latencySamples);
}

// The machine asleep, zeros coming in, and nothing left in the dry path or the chain: the block
// would come out as zeros, with the envelope resting at zero and nothing else changing. Only
// positive zeros count here, so that a block processed in place is already its own output; other
// silence takes the whole way.
bool Effect::restsThroughSilence (const BlockChannels& block) const noexcept
{
    return machine1.sleepsThroughSilence() && ! dual.isActive() && chain.restsThroughSilence (block.stereoOut)
           && dryLineL.holdsOnlySilence() && (! block.stereoOut || dryLineR.holdsOnlySilence())
           && allPositiveZeros (block.inLeft, block.numSamples)
           && (block.inRight == block.inLeft || allPositiveZeros (block.inRight, block.numSamples));
}

void Effect::restThroughSilence (const BlockChannels& block) noexcept
{
    chain.restThroughSilence();
    if (block.outLeft != block.inLeft)
        std::fill_n (block.outLeft, block.numSamples, 0.0f);
    if (block.stereoOut && block.outRight != block.inRight)
        std::fill_n (block.outRight, block.numSamples, 0.0f);
}

void Effect::useInstructionSet (Machine::InstructionSet set) noexcept
{
    instructionSet = set;
    machine1.useInstructionSet (set);
    dual.secondMachine().useInstructionSet (set);
}

void Effect::processSamplesBaseline (const BlockChannels& block, float& peak) noexcept { processSamples (block, peak); }

// Everything the block calls, but the machines' own block paths, is built into this one function
// for the newer processors, where the compiler may fuse multiplications with the additions after them.
[[HALYARD_BUILT_FOR_X86_64_V3]] void Effect::processSamplesV3 (const BlockChannels& block,
                                                                                                         float& peak) noexcept
{
    processSamples (block, peak);
}

// The block runs stage by stage over stretches of it, each stage with its state in registers.
[[gnu::always_inline]] inline void Effect::processSamples (const BlockChannels& block, float& peak) noexcept
{
    if (restsThroughSilence (block))
    {
        restThroughSilence (block);
        return;
    }
    for (int start = 0; start < block.numSamples; start += stretchLength)
    {
        processStretch ({ block.inLeft + start, block.inRight + start, block.outLeft + start, block.outRight + start,
                          block.stereoOut, std::min (stretchLength, block.numSamples - start) },
                        peak);
    }
}

void Effect::processStretch (const BlockChannels& block, float& peak) noexcept
{
    const auto [inLeft, inRight, outLeft, outRight, stereoOut, numSamples] = block;

    takeInput (inLeft, inRight, numSamples);
    chain.preDelay (stretch.machineInput.data(), numSamples);
    runMachines (numSamples, stereoOut);
    chain.processWet (stretch.detector.data(), stretch.envelope.data(), stretch.wetLeft.data(), stretch.wetRight.data(),
                      numSamples, stereoOut);

    delayDry (numSamples, stereoOut);
    if (stereoOut)
        mixStereo (block, peak);
    else
        mixMono (block, peak);
}

// The stretch's dry pair, made finite.
void Effect::takeDry (const float* inLeft, const float* inRight, int numSamples) noexcept
{
    for (size_t i = 0; i < (size_t) numSamples; ++i)
    {
        stretch.dryLeft[i] = finiteOrZero (inLeft[i]);
        stretch.dryRight[i] = finiteOrZero (inRight[i]);
    }
}

// The stretch's input: the dry pair, the machines' mono input and the duck's detector.
void Effect::takeInput (const float* inLeft, const float* inRight, int numSamples) noexcept
{
    takeDry (inLeft, inRight, numSamples);
    if (numInputs == 2)
    {
        for (size_t i = 0; i < (size_t) numSamples; ++i)
            stretch.machineInput[i] = (stretch.dryLeft[i] + stretch.dryRight[i]) * 0.5f;
    }
    else
    {
        std::copy_n (stretch.dryLeft.begin(), numSamples, stretch.machineInput.begin());
    }
    for (size_t i = 0; i < (size_t) numSamples; ++i)
        stretch.detector[i] = std::max (std::abs (stretch.dryLeft[i]), std::abs (stretch.dryRight[i]));
}

// The mix gains are taken after each sample, as the machine moves them, and for a mono output the
// fold-down of the program that sounded.
void Effect::runMachines (int numSamples, bool stereoOut) noexcept
{
    if (stereoOut)
    {
        machine1.processBlock (stretch.machineInput.data(), stretch.wetLeft.data(), stretch.wetRight.data(),
                               stretch.wetGain.data(), stretch.dryGain.data(), numSamples);
    }
    else
    {
        for (size_t i = 0; i < (size_t) numSamples; ++i)
        {
            machine1.processSample (stretch.machineInput[i], stretch.wetLeft[i], stretch.wetRight[i]);
            stretch.wetGain[i] = machine1.wetGain();
            stretch.dryGain[i] = machine1.dryGain();
            stretch.monoFold[i] = monoFoldDownGain (machine1.currentProgram());
        }
    }

    if (dual.isActive())
        dual.process (stretch.machineInput.data(), stretch.wetLeft.data(), stretch.wetRight.data(), numSamples);
}

void Effect::mixStereo (const BlockChannels& block, float& peak) noexcept
{
    for (size_t i = 0; i < (size_t) block.numSamples; ++i)
    {
        block.outLeft[i] = stretch.dryLeft[i] * stretch.dryGain[i] + stretch.wetLeft[i] * stretch.wetGain[i];
        block.outRight[i] = stretch.dryRight[i] * stretch.dryGain[i] + stretch.wetRight[i] * stretch.wetGain[i];
    }
    peak = std::max ({ peak, peakOf (block.outLeft, block.numSamples), peakOf (block.outRight, block.numSamples) });
}

void Effect::mixMono (const BlockChannels& block, float& peak) noexcept
{
    for (size_t i = 0; i < (size_t) block.numSamples; ++i)
    {
        const auto wet = stretch.wetLeft[i] + stretch.wetRight[i];
        block.outLeft[i] = wet * stretch.monoFold[i] * stretch.wetGain[i] + stretch.dryLeft[i] * stretch.dryGain[i];
    }
    peak = std::max (peak, peakOf (block.outLeft, block.numSamples));
}

void Effect::passSamplesThrough (const BlockChannels& block, float& peak) noexcept
{
    for (int start = 0; start < block.numSamples; start += stretchLength)
    {
        const auto numSamples = std::min (stretchLength, block.numSamples - start);
        takeDry (block.inLeft + start, block.inRight + start, numSamples);
        delayDry (numSamples, block.stereoOut);

        std::copy_n (stretch.dryLeft.begin(), numSamples, block.outLeft + start);
        peak = std::max (peak, peakOf (stretch.dryLeft.data(), numSamples));
        if (block.stereoOut)
        {
            std::copy_n (stretch.dryRight.begin(), numSamples, block.outRight + start);
            peak = std::max (peak, peakOf (stretch.dryRight.data(), numSamples));
        }
    }
}

void Effect::takeConverterMeters (EffectMeters& meters) noexcept
{
    meters.inputLevel = converterLevel (machine1);
    meters.clips = machine1.takeClipCount();
    if (dual.isActive())
    {
        meters.inputLevel = std::max (meters.inputLevel, converterLevel (dual.secondMachine()));
        meters.clips += dual.secondMachine().takeClipCount();
    }
}
} // namespace halyard
