/*
 * Carries host samples down to the program ticks and back: resampling if the host is not at the
 * core rate, input cascade, converter, the current program, output converter, output cascade. A
 * program tick falls on every second core sample. processSample and processBlock walk the same
 * state, one a sample at a time and the other in stages, and both stop every 512 host samples for
 * a health check that resets the machine after a non-finite value. The mix gains are ramped
 * alongside but not multiplied into the outputs here. prepare must run first.
 */
#include "machine/Machine.h"

#include "machine/DelayProgram.h"
#include "machine/FastBuild.h"
#include "machine/Finite.h"
#include "machine/SharedTables.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halyard
{
namespace
{
    constexpr int programLineLength = 9247;
    constexpr int predelayTicksPerStep = 516;
    // Also the longest stretch processBlock runs at once, so the stage buffers and the FIFO are
    // sized from it.
    constexpr int healthCheckInterval = 512;
    // Per program tick, so a full swing of the outputs blend takes about 1200 ticks, as long as a
    // lever crossfade.
    constexpr float blendStep = 1.0f / 1200.0f;
    // Includes the factor 2 that restores the level halved by zero stuffing.
    constexpr double outputGain = 2.08666;

    // The most core samples healthCheckInterval host samples make.
    int maxCoreSamples (double hostRate) noexcept
    {
        return static_cast<int> (std::ceil (healthCheckInterval * coreRate / hostRate)) + 2;
    }

    // A NaN would spread into both gains and stay in the ramp, so it becomes 0; infinities go to
    // the nearer end of the range. Finite values pass unchanged.
    float sanitisedMix (float mix) noexcept
    {
        if (std::isnan (mix))
            return 0.0f;
        if (std::isinf (mix))
            return mix > 0.0f ? 1.0f : 0.0f;
        return mix;
    }
} // namespace

Machine::Machine()
    : inputFilter (makeInputCascade()), outputFilter (forBothChannels (makeOutputCascade()))
{
}

bool Machine::processorHasAvx2AndFma() noexcept
{
    // The processor query relies on detection data that may not be filled in yet if this runs
    // during static initialisation; filling it in again is harmless.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}

// The order matters: directCore decides which parts are set up and how large the stage buffers
// are, latency has to be known before the FIFO is prepared, and reset comes last because it clears
// lines, resamplers and FIFO that must already exist.
void Machine::prepare (double newHostRate)
{
    hostRate = newHostRate;
    directCore = runsAtCoreRate (hostRate);
    reverbProgram.prepare (settings);
    programLine.prepare (programLineLength);
    echoProgram.prepare();
    spaceProgram.prepare();
    latency = halyard::resamplingLatency (hostRate);
    sleepWatch.prepare (hostRate);
    if (! directCore)
    {
        inputResampler.setUp (hostRate, coreRate);
        outputResampler.setUp (coreRate, hostRate);
        fifo.prepare (latency, healthCheckInterval);
    }
    prepareStages();
    // Chosen once here, so that each stretch costs only an indirect call. The V3 build must not
    // run without AVX2 and FMA, as its instructions would stop the process on such a processor.
    hostSampleRunner = instructionSet == InstructionSet::fastest && processorHasAvx2AndFma() ? &Machine::runHostSamplesV3
                                                                                  : &Machine::runHostSamplesBaseline;
    reset();
}

// Room for the core samples of the longest stretch processBlock runs at once: up to a health check.
void Machine::prepareStages()
{
    const auto coreSamples = static_cast<std::size_t> (directCore ? healthCheckInterval : maxCoreSamples (hostRate));
    // A stretch that starts on a tick and has an odd length keeps one more than half its samples:
    // 5 core samples make 3 ticks, which is 5 / 2 + 1.
    tickInput.assign (coreSamples / 2 + 1, 0.0f);
    programOutput.assign (coreSamples / 2 + 1, StereoSample {});
    tickOutput.assign (coreSamples / 2 + 1, DoublePair {});
}

void Machine::reset() noexcept
{
    clearSignals();
    restart();
    // Must be cleared before applySettings, which jumps to the settings only while no sample has
    // been processed.
    hasProcessed = false;
    applySettings (settings);
}

// Zeroes every sample the machine holds: its filters, converters, lines, resamplers and FIFO.
void Machine::clearSignals() noexcept
{
    inputFilter.reset();
    outputFilter.reset();
    dcBlocker.reset();
    outputConverter.reset();
    // The next core sample then runs a program tick, so the tick pattern starts afresh along with
    // the cleared cascades.
    betweenTicks = false;
    clearProgramMemories (true);

    if (! directCore)
    {
        inputResampler.reset();
        outputResampler.reset();
        fifo.reset();
    }
}

// Restarts the converter, the modulation, the clocks and the levers from the settings, as a reset
// does; the mix gains are left where they are.
void Machine::restart() noexcept
{
    inputConverter.reset();
    reverbProgram.restart (settings);
    driftModulators.restart();

    tickCounter = 0;
    fault = false;
    scheduler.reset();
    programSwitch.reset();
    chorusProgram.reset();
    phaseProgram.reset();
    hostSampleCounter = 0;

    sleepWatch.reset();
    asleep = false;
}

void Machine::applySettings (const MachineSettings& newSettings) noexcept
{
    settings = newSettings;
    // Keeps the later cast to ProgramId within the six programs.
    settings.program = std::clamp (settings.program, 0, 5);
    settings.mix = sanitisedMix (settings.mix);

    applySignalSettings();
    setMixTargets();
    if (! hasProcessed)
        jumpToSettings();
    // The mix glides over 50 ms of host samples, for instance 2400 at 48 kHz.
    gains.startRamp (static_cast<float> (hostRate * 0.05));
}

void Machine::applySignalSettings() noexcept
{
    reverbProgram.update (settings);
    inputConverter.setHiss (settings.noise != 0);
    setLeverTargets();
}

void Machine::setLeverTargets() noexcept
{
    // The four steps give 0, 516, 1032 and 1548 ticks. Only targets are set here; the scheduler
    // moves the taps later, unless jumpSignalToSettings puts them there at once.
    scheduler.predelay.target = std::clamp (settings.predelay, 0, 3) * predelayTicksPerStep;
    scheduler.left.target = DelayProgram::stepTicks (settings.ldelay);
    scheduler.right.target = DelayProgram::stepTicks (settings.rdelay);
    scheduler.echo.target = EchoProgram::stepTicks (settings.echo);
    phaseTarget = PhaseProgram::targetFor (settings.phase);
    echoProgram.setRepeats (settings.hf);
}

void Machine::setMixTargets() noexcept
{
    float wet = mixLawGain (settings.mix);
    float dry = 1.0f - wet;
    if (settings.wetonly)
    {
        wet = 1.0f;
        dry = 0.0f;
    }
    // Tested last so that it wins over wetonly: an inactive machine gets wet 0 and dry 1 whatever
    // the other settings say.
    if (! settings.active)
    {
        wet = 0.0f;
        dry = 1.0f;
    }
    gains.wetTarget = wet;
    gains.dryTarget = dry;
}

// Before the first sample after a reset, settings take effect at once instead of gliding.
void Machine::jumpToSettings() noexcept
{
    gains.jumpToTargets();
    jumpSignalToSettings();
}

// Kept apart from the gains because wakeUp needs it too, and the gains have gone on moving through
// the sleep. Targets must be set first, since the jumps copy them.
void Machine::jumpSignalToSettings() noexcept
{
    program = static_cast<ProgramId> (settings.program);
    scheduler.jumpToTargets();
    phaseProgram.jumpTo (phaseTarget);
    chorusProgram.jumpToMode (settings.chorus);
    outputsBlend = settings.outputs != 0 ? 1.0f : 0.0f;
}

void Machine::processSample (float x, float& outL, float& outR) noexcept
{
    hasProcessed = true;
    gains.advance();
    const float input = finiteOrZero (x);
    if (asleep)
    {
        // A sleeping machine skips all processing and the health check clock; its memories were
        // zeroed when it fell asleep. Turning the noise on wakes it even with silent input, as
        // hiss has to be heard.
        if (input == 0.0f && settings.noise == 0)
        {
            outL = outR = 0.0f;
            return;
        }
        // Waking comes before the sample is run, so the sound that wakes the machine is itself
        // processed.
        wakeUp();
    }
    const StereoSample out = finiteOrSilence (runHostSample (input));
    outL = out.left;
    outR = out.right;
    countHostSamples (1);
    sleepWatch.watch (input, outL, outR);
    fallAsleepIfSilent();
}

// As processSample over each sample, stage by stage between the health checks.
void Machine::processBlock (const float* input, float* outL, float* outR, float* wetGains, float* dryGains,
                            int numSamples) noexcept
{
    if (numSamples > 0)
        hasProcessed = true;
    // start is also numSamples when the block is empty or sleep lasts to its end; either way there
    // is nothing left to run.
    int start = asleep ? sleepUntilSound (input, outL, outR, wetGains, dryGains, numSamples) : 0;
    if (start == numSamples)
        return;
    while (start < numSamples)
    {
        // A stretch ends exactly at the next health check. With the counter at 500, a block of 100
        // samples runs as 12 and then 88.
        const int length = std::min (numSamples - start, healthCheckInterval - hostSampleCounter);
        gains.advance (wetGains + start, dryGains + start, length);
        (this->*hostSampleRunner) (input + start, outL + start, outR + start, length);
        // The quick test over the whole stretch leaves the sample-by-sample pass to the rare bad
        // one. It must precede countHostSamples, so that the health check there sees the fault.
        if (! allFinite (outL + start, length) || ! allFinite (outR + start, length))
            silenceNonFinite (outL + start, outR + start, length);
        start += length;
        countHostSamples (length);
    }
    sleepWatch.watch (input, outL, outR, numSamples);
    fallAsleepIfSilent();
}

void Machine::silenceNonFinite (float* outL, float* outR, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // One bad channel silences both for that sample and sets the fault flag.
        const StereoSample out = finiteOrSilence ({ outL[i], outR[i] });
        outL[i] = out.left;
        outR[i] = out.right;
    }
}

// Zeros out and the gains moving on up to the first sample that wakes the machine, which is returned.
int Machine::sleepUntilSound (const float* input, float* outL, float* outR, float* wetGains, float* dryGains,
                              int numSamples) noexcept
{
    // With noise on there is no sleeping through, so the wake point is the first sample. The gains
    // still advance over the samples slept, which keeps the mix ramp in step with the host.
    const int wake = settings.noise != 0 ? 0 : SleepWatch::firstSound (input, numSamples);
    std::fill_n (outL, wake, 0.0f);
    std::fill_n (outR, wake, 0.0f);
    gains.advance (wetGains, dryGains, wake);
    if (wake < numSamples)
        wakeUp();
    return wake;
}

// The memories are cleared on falling asleep, so that waking only restarts what the settings set.
void Machine::fallAsleepIfSilent() noexcept
{
    if (settings.noise != 0 || ! sleepWatch.mayStop())
        return;
    clearSignals();
    asleep = true;
}

void Machine::wakeUp() noexcept
{
    // The lines and filters are already zero from falling asleep. The order counts: restart resets
    // the scheduler, then the targets are set, then the levers jump to them.
    restart();
    applySignalSettings();
    jumpSignalToSettings();
}

inline StereoSample Machine::runHostSample (float x) noexcept
{
    return directCore ? runCore (x) : runResampled (x);
}

// A non-finite output is silenced and marks a fault for the next health check.
inline StereoSample Machine::finiteOrSilence (StereoSample out) noexcept
{
    if (std::isfinite (out.left) && std::isfinite (out.right))
        return out;
    fault = true;
    return {};
}

inline void Machine::countHostSamples (int count) noexcept
{
    hostSampleCounter += count;
    // Equality is enough because processBlock cuts its stretches at the interval and processSample
    // counts by one.
    if (hostSampleCounter == healthCheckInterval)
    {
        hostSampleCounter = 0;
        healthCheck();
    }
}

void Machine::runHostSamplesBaseline (const float* input, float* outL, float* outR, int numSamples) noexcept
{
    runHostSamples (input, outL, outR, numSamples);
}

// Everything the stretch calls is built into this one function for the newer processors, so that
// the compiler may fuse each multiplication with the addition that follows it.
[[HALYARD_BUILT_FOR_X86_64_V3]] void Machine::runHostSamplesV3 (const float* input, float* outL, float* outR,
                                                                                 int numSamples) noexcept
{
    runHostSamples (input, outL, outR, numSamples);
}

// runHostSample over a stretch of at most healthCheckInterval samples, a stage at a time: the input
// conversion and cascade, the program ticks, the output cascade and conversion.
[[gnu::always_inline]] inline void Machine::runHostSamples (const float* input, float* outL, float* outR, int numSamples) noexcept
{
    // The cascades' states live in these locals through the stretch, so that they stay in registers.
    TickInputs tickInputs { inputFilter, betweenTicks, tickInput.data() };
    // Built before any input is taken, so it starts from the same betweenTicks as the input side
    // and puts each tick's output back at the core sample that fed it.
    CoreOutputs coreOutputs { outputFilter, betweenTicks, tickOutput.data() };
    if (directCore)
    {
        for (int i = 0; i < numSamples; ++i)
            tickInputs.take (finiteOrZero (input[i]));
        // All inputs of the stretch are collected by now; the outputs below read what this call
        // leaves in tickOutput.
        runTicks (tickInputs.count);
        for (int i = 0; i < numSamples; ++i)
        {
            const StereoSample out = coreOutputs.next();
            outL[i] = out.left;
            outR[i] = out.right;
        }
    }
    else
    {
        int coreCount = 0;
        // One host sample may yield no core sample or several, so they are counted as they come
        // and the output side is given the same number.
        inputResampler.pushBlock (
            numSamples, [input] (int i) { return Resampler<1>::Frame { finiteOrZero (input[i]) }; },
            [&tickInputs, &coreCount] (Resampler<1>::Frame coreSample) {
                tickInputs.take (coreSample[0]);
                ++coreCount;
            });
        runTicks (tickInputs.count);
        outputResampler.pushBlock (
            coreCount,
            [&coreOutputs] (int) {
                const StereoSample out = coreOutputs.next();
                return Resampler<2>::Frame { out.left, out.right };
            },
            [this] (Resampler<2>::Frame y) { fifo.write (y[0], y[1]); });
        // The output resampler need not deliver exactly numSamples for each stretch; the FIFO
        // evens out the difference, so the host still gets one frame for each sample it sent.
        fifo.read (outL, outR, numSamples);
    }
    // The locals' states go back to the members here; without this the next stretch would start
    // from stale filters and the wrong tick phase.
    inputFilter = tickInputs.filter;
    betweenTicks = tickInputs.betweenTicks;
    outputFilter = coreOutputs.filter;
}

// The program ticks of the kept inputs: the input converter, the programs, the output converter.
void Machine::runTicks (std::size_t count) noexcept
{
    // Splitting the stages into passes gives the same result as programTick for each tick, because
    // no stage feeds an earlier one.
    for (std::size_t t = 0; t < count; ++t)
        tickInput[t] = inputConverter.process (tickInput[t]);
    for (std::size_t t = 0; t < count; ++t)
        programOutput[t] = runTick (tickInput[t]);
    for (std::size_t t = 0; t < count; ++t)
        tickOutput[t] = finishOutput (programOutput[t]);
}

StereoSample Machine::runResampled (float x) noexcept
{
    // The callbacks run inside push: each core sample made goes through the core and on into the
    // output resampler, whose frames land in the FIFO before the single read below.
    inputResampler.push ({ x }, [this] (Resampler<1>::Frame coreSample) {
        const StereoSample core = runCore (coreSample[0]);
        outputResampler.push ({ core.left, core.right }, [this] (Resampler<2>::Frame y) { fifo.write (y[0], y[1]); });
    });
    return fifo.read();
}

StereoSample Machine::runCore (float x) noexcept
{
    // The cascade runs on every core sample, even those dropped, since it has to band-limit the
    // signal before every second one is thrown away. On the way out the gaps are filled with zeros
    // instead: of core samples 0, 1, 2, 3, ticks run at 0 and 2.
    const double filtered = inputFilter.process (x);
    const bool tickDue = ! betweenTicks;
    betweenTicks = tickDue;
    const DoublePair out = tickDue ? outputFilter.process (programTick (static_cast<float> (filtered)))
                                   : outputFilter.processZero();
    return { static_cast<float> (out[0]), static_cast<float> (out[1]) };
}

inline void Machine::slewOutputsBlend() noexcept
{
    const float target = settings.outputs != 0 ? 1.0f : 0.0f;
    const float difference = target - outputsBlend;
    // Once within one step of the target the blend is set to it outright, so it lands on exactly 0
    // or 1 and does not hover around it.
    if (difference > blendStep)
        outputsBlend += blendStep;
    else if (difference < -blendStep)
        outputsBlend -= blendStep;
    else
        outputsBlend = target;
}

inline void Machine::switchProgramIfDue() noexcept
{
    const auto wanted = static_cast<ProgramId> (settings.program);
    // The old program keeps running until advance returns true. Only then is the wanted one taken,
    // as set at that moment, and the memories zeroed so that it does not play what the old one
    // left behind.
    if (programSwitch.advance (wanted != program))
    {
        program = wanted;
        clearProgramMemories (false);
    }
}

DoublePair Machine::programTick (float v) noexcept
{
    return finishOutput (runTick (inputConverter.process (v)));
}

// One program tick from the converted input, up to the output converter.
StereoSample Machine::runTick (float r) noexcept
{
    // Runs before the program, so this tick's taps already use the levers as moved.
    scheduler.tick (static_cast<int32_t> (tickCounter % ChangeScheduler::cycleTicks));
    ++tickCounter;
    slewOutputsBlend();
    switchProgramIfDue();
    // The fade-in scales what enters the program and its lines, while the fade-out below scales
    // what leaves it.
    r *= programSwitch.fadeInGain;
    driftModulators.advance();

    StereoSample out = runProgram (r);
    out.left *= programSwitch.fadeOutGain;
    out.right *= programSwitch.fadeOutGain;
    return out;
}

StereoSample Machine::runProgram (float r) noexcept
{
    switch (program)
    {
        case ProgramId::reverb:
            return reverbProgram.process (r, scheduler.predelay, outputsBlend);
        case ProgramId::delay:
            return DelayProgram::process (r, programLine, scheduler.predelay, scheduler.left, scheduler.right, outputsBlend);
        case ProgramId::phase:
            return phaseProgram.process (r, programLine, scheduler.predelay, phaseTarget, outputsBlend);
        case ProgramId::chorus:
            return chorusProgram.process (r, programLine, scheduler.predelay, settings.chorus, driftModulators,
                                          outputsBlend);
        case ProgramId::echo:
            return echoProgram.process (r, programLine, scheduler.predelay, scheduler.echo, outputsBlend);
        case ProgramId::space:
            return spaceProgram.process (r, programLine, scheduler.predelay, outputsBlend);
    }
    return {};
}

// Output clip stage, DC blocking and output gain of both channels.
DoublePair Machine::finishOutput (StereoSample programOut) noexcept
{
    const DoublePair converted = outputConverter.process (DoublePair { programOut.left, programOut.right });
    // Rounding comes before the gain, so the multiplication itself is done in double precision.
    return roundedToFloat (dcBlocker.process (converted)) * outputGain;
}

void Machine::clearProgramMemories (bool resetPositions) noexcept
{
    reverbProgram.clear (resetPositions);
    programLine.clear (resetPositions);
    echoProgram.clear (resetPositions);
    spaceProgram.clear (resetPositions);
    // An echo crossfade under way is dropped: the echo stays at current, while target is kept, so
    // a change still wanted can start again.
    scheduler.echo.counter = 0;
}

void Machine::healthCheck() noexcept
{
    // A NaN in a feedback path would circulate for good, so everything is cleared and the settings
    // are applied at once.
    if (fault || ! statesAreFinite())
        reset();
}

bool Machine::statesAreFinite() const noexcept
{
    // The gains are tested because they never pass through the outputs, where the fault flag would
    // catch them.
    return inputFilter.isFinite() && outputFilter.isFinite()
           && dcBlocker.isFinite() && inputConverter.isFinite()
           && std::isfinite (gains.wet) && std::isfinite (gains.dry);
}
} // namespace halyard
