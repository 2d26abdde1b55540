#pragma once

#include "machine/Biquad.h"
#include "machine/ChangeScheduler.h"
#include "machine/ChorusProgram.h"
#include "machine/DcBlocker.h"
#include "machine/DelayLine.h"
#include "machine/DriftModulator.h"
#include "machine/EchoProgram.h"
#include "machine/InputConverter.h"
#include "machine/MachineSettings.h"
#include "machine/OutputConverter.h"
#include "machine/OutputFifo.h"
#include "machine/Rates.h"
#include "machine/PhaseProgram.h"
#include "machine/ProgramSwitch.h"
#include "machine/Resampler.h"
#include "machine/ReverbProgram.h"
#include "machine/SleepWatch.h"
#include "machine/SpaceProgram.h"
#include "machine/Stereo.h"
#include "machine/WetDryGains.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halyard
{
// One vintage reverberation unit, sample by sample. The host rate is converted to the 48 kHz core,
// which band-limits and keeps every second sample for the converter model and the programs at 24 kHz
// (one program tick), then interpolates back. Every delay inside is counted in program ticks.
//
// Life cycle: applySettings, then prepare (audio stopped), then processSample or processBlock and
// applySettings on the audio thread; nothing allocates after prepare.
//
// Without NOISE, a machine whose input and output have long been silent (see SleepWatch) sleeps: it
// outputs exact zeros without processing, and on the first input sample that is not zero it wakes in
// the state of a reset machine. The wet and dry gains move on through the sleep.
class Machine
{
public:
    static constexpr double converterClipLevel = InputConverter::clipLevel;

    Machine();

    void prepare (double hostRate);
    // Which build of the block path prepare chooses: the fastest this processor runs, or the one
    // for any x86-64, whose output is the same to the bit as processSample's.
    enum class InstructionSet
    {
        fastest,
        baseline
    };
    void useInstructionSet (InstructionSet set) noexcept { instructionSet = set; }
    // Whether the build for newer processors runs on this one.
    static bool processorHasAvx2AndFma() noexcept;
    void reset() noexcept;
    void applySettings (const MachineSettings& newSettings) noexcept;
    // Never built into a caller, so that it keeps the arithmetic of the build for any x86-64 also
    // where the effect's block path is built for newer processors.
    [[gnu::noinline]] void processSample (float x, float& outL, float& outR) noexcept;
    // processSample over a block, with the wet and dry gains after each sample.
    void processBlock (const float* input, float* outL, float* outR, float* wetGains, float* dryGains,
                       int numSamples) noexcept;

    float wetGain() const noexcept { return gains.wet; }
    float dryGain() const noexcept { return gains.dry; }
    int currentProgram() const noexcept { return static_cast<int> (program); }
    int resamplingLatency() const noexcept { return latency; }
    bool isAsleep() const noexcept { return asleep; }
    // Asleep with its gains at rest: a block of silence would leave it as it is and make zeros.
    bool sleepsThroughSilence() const noexcept { return asleep && settings.noise == 0 && gains.remaining <= 0; }

    // Converter meters, read and zeroed once per block by the processor.
    double takeInputPeak() noexcept { return inputConverter.takePeak(); }
    int32_t takeClipCount() noexcept { return inputConverter.takeClipCount(); }

private:
    void prepareStages();
    void clearSignals() noexcept;
    void restart() noexcept;
    void fallAsleepIfSilent() noexcept;
    void wakeUp() noexcept;
    int sleepUntilSound (const float* input, float* outL, float* outR, float* wetGains, float* dryGains,
                         int numSamples) noexcept;
    StereoSample runHostSample (float x) noexcept;
    // The input cascade of each core sample of a stretch; every second one is kept as a tick's input.
    struct TickInputs
    {
        BiquadCascade filter;
        bool betweenTicks;
        float* ticks;
        std::size_t count = 0;

        void take (float x) noexcept
        {
            const double filtered = filter.process (x);
            if (! betweenTicks)
                ticks[count++] = static_cast<float> (filtered);
            betweenTicks = ! betweenTicks;
        }
    };

    // The output cascade of each core sample of a stretch: a tick's output, or the zero stuffed
    // between two.
    struct CoreOutputs
    {
        StereoBiquadCascade filter;
        bool betweenTicks;
        const DoublePair* ticks;

        StereoSample next() noexcept
        {
            const DoublePair out = betweenTicks ? filter.processZero() : filter.process (*ticks++);
            betweenTicks = ! betweenTicks;
            return { static_cast<float> (out[0]), static_cast<float> (out[1]) };
        }
    };

    void runHostSamples (const float* input, float* outL, float* outR, int numSamples) noexcept;
    void runHostSamplesBaseline (const float* input, float* outL, float* outR, int numSamples) noexcept;
    void runHostSamplesV3 (const float* input, float* outL, float* outR, int numSamples) noexcept;
    void runTicks (std::size_t count) noexcept;
    StereoSample finiteOrSilence (StereoSample out) noexcept;
    void silenceNonFinite (float* outL, float* outR, int numSamples) noexcept;
    void countHostSamples (int count) noexcept;
    StereoSample runResampled (float x) noexcept;
    StereoSample runCore (float x) noexcept;
    DoublePair programTick (float v) noexcept;
    StereoSample runTick (float r) noexcept;
    StereoSample runProgram (float r) noexcept;
    DoublePair finishOutput (StereoSample programOut) noexcept;

    void applySignalSettings() noexcept;
    void setLeverTargets() noexcept;
    void setMixTargets() noexcept;
    void jumpToSettings() noexcept;
    void jumpSignalToSettings() noexcept;
    void slewOutputsBlend() noexcept;
    void switchProgramIfDue() noexcept;
    void clearProgramMemories (bool resetPositions) noexcept;
    void healthCheck() noexcept;
    bool statesAreFinite() const noexcept;

    MachineSettings settings;

    // Host rate
    double hostRate = coreRate;
    bool directCore = true;
    Resampler<1> inputResampler;
    Resampler<2> outputResampler; // left and right in step
    OutputFifo fifo;
    int latency = 0;

    // runHostSamples as built for any x86-64, or built again for x86-64-v3 (AVX2 and fused
    // multiply-add) where the processor has it; chosen at prepare.
    using HostSampleRunner = void (Machine::*) (const float*, float*, float*, int) noexcept;
    HostSampleRunner hostSampleRunner = &Machine::runHostSamplesBaseline;

    // A block runs stage by stage, with the same arithmetic in the same order as sample by sample, so
    // that the processor can overlap what does not depend on the stage before.
    std::vector<float> tickInput;
    std::vector<StereoSample> programOutput;
    std::vector<DoublePair> tickOutput;

    // Core rate
    BiquadCascade inputFilter;
    StereoBiquadCascade outputFilter;
    bool betweenTicks = false; // the zero-stuffed core sample between two program ticks

    // Converter
    InputConverter inputConverter;
    OutputConverter<DoublePair> outputConverter;
    DcBlocker<DoublePair> dcBlocker;

    // Program rate
    uint64_t tickCounter = 0;
    ProgramId program = ProgramId::reverb;
    ProgramSwitch programSwitch;
    float outputsBlend = 1.0f; // 1 = FRONT pair, 0 = REAR pair
    ChangeScheduler scheduler;
    DelayLine programLine;
    ReverbProgram reverbProgram;
    PhaseProgram phaseProgram;
    int32_t phaseTarget = 0;
    ChorusProgram chorusProgram;
    DriftModulators driftModulators;
    EchoProgram echoProgram;
    SpaceProgram spaceProgram;

    // Host rate, after the core
    WetDryGains gains;
    int hostSampleCounter = 0;
    bool hasProcessed = false;
    bool fault = false;

    SleepWatch sleepWatch;
    bool asleep = false;
    InstructionSet instructionSet = InstructionSet::fastest;
};
} // namespace halyard
