/*
 * Times the synthesis code at two levels: whole machines fed host-rate blocks, and single programs
 * stepped one call at a time. Both levels take their input from one fixed noise block and their
 * settings from one helper, so figures for the same program number are comparable. Set-up happens
 * before each timed loop, and state then carries over from iteration to iteration, so the loops
 * measure running cost and not preparation.
 */
#include "machine/ChorusProgram.h"
#include "machine/DelayProgram.h"
#include "machine/DriftModulator.h"
#include "machine/EchoProgram.h"
#include "machine/Machine.h"
#include "machine/PhaseProgram.h"
#include "machine/ReverbProgram.h"
#include "machine/SpaceProgram.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

namespace
{
constexpr std::size_t blockSize = 512;

std::vector<float> noiseBlock()
{
    // The fixed seed gives the same noise on each run, so differences between figures come from
    // the code and not from the input.
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> input (blockSize);
    for (auto& x : input)
        x = noise (random);
    return input;
}

// The variant shifts four of the settings so that two machines side by side do not run identical
// values: with variant 0 time is 9 and ldelay 12, with variant 1 they are 10 and 13.
halyard::MachineSettings settingsFor (int64_t program, int variant)
{
    halyard::MachineSettings settings;
    settings.program = static_cast<int32_t> (program);
    settings.time = 9 + variant;
    settings.ldelay = 12 + variant;
    settings.rdelay = 31;
    settings.predelay = 1;
    settings.phase = 6 + variant;
    settings.chorus = 2 + variant;
    settings.echo = 20;
    settings.mix = 0.5f;
    return settings;
}

// Arguments: program (0..5) and host rate. One machine, or two side by side as with DUAL, fed with noise
// in blocks of 512 samples, as the stereo effect runs them.
template <int machineCount>
void machines (benchmark::State& state)
{
    const auto program = state.range (0);
    const auto rate = static_cast<double> (state.range (1));

    std::array<halyard::Machine, machineCount> units;
    for (int i = 0; i < machineCount; ++i)
    {
        units[(size_t) i].applySettings (settingsFor (program, i));
        units[(size_t) i].prepare (rate);
    }

    const auto input = noiseBlock();
    std::vector<float> left (blockSize), right (blockSize), wetGains (blockSize), dryGains (blockSize);
    for (auto _ : state)
    {
        for (auto& unit : units)
        {
            // With two machines the second overwrites the first one's output. That is harmless
            // here because only the time counts, and the DoNotOptimize calls keep both results
            // alive.
            unit.processBlock (input.data(), left.data(), right.data(), wetGains.data(), dryGains.data(),
                               static_cast<int> (blockSize));
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
        }
        benchmark::ClobberMemory();
    }

    // Samples are counted once per iteration whatever the number of machines, so the figures for
    // two machines give the cost of the pair.
    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.SetItemsProcessed (static_cast<int64_t> (samples));
    state.counters["realTime"] = benchmark::Counter (samples / rate, benchmark::Counter::kIsRate);
    // Counts ticks at 24000 per second of audio: a 512-sample block at 48000 Hz is 256 ticks, at
    // 96000 Hz 128. With kIsRate and kInvert the counter shows seconds per tick, which can be
    // compared across host rates.
    const double ticks = samples * 24000.0 / rate;
    state.counters["perTick"] = benchmark::Counter (ticks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One program on its own, 512 program ticks per iteration: the program's share of a machine's tick.
void programTicks (benchmark::State& state)
{
    const auto program = static_cast<halyard::ProgramId> (state.range (0));
    const auto settings = settingsFor (state.range (0), 0);
    halyard::DelayLine programLine;
    programLine.prepare (9247);
    halyard::LeverSlot predelay, left, right, echoTime;
    predelay.current = predelay.next = 516;
    left.current = 1463;
    right.current = 3781;
    echoTime.current = 2391;
    halyard::ReverbProgram reverb;
    reverb.prepare (settings);
    halyard::PhaseProgram phase;
    phase.jumpTo (halyard::PhaseProgram::targetFor (settings.phase));
    halyard::ChorusProgram chorus;
    halyard::DriftModulators drift;
    drift.restart();
    halyard::EchoProgram echo;
    echo.prepare();
    halyard::SpaceProgram space;
    space.prepare();

    const auto input = noiseBlock();
    for (auto _ : state)
    {
        // Each noise sample stands for one tick, with no rate conversion around it. The switch
        // sits inside the loop, so its small cost is part of each program's figure.
        for (float x : input)
        {
            halyard::StereoSample out;
            switch (program)
            {
                case halyard::ProgramId::reverb:
                    out = reverb.process (x, predelay, 0.0f);
                    break;
                case halyard::ProgramId::delay:
                    out = halyard::DelayProgram::process (x, programLine, predelay, left, right, 1.0f);
                    break;
                case halyard::ProgramId::phase:
                    out = phase.process (x, programLine, predelay, 142, 1.0f);
                    break;
                case halyard::ProgramId::chorus:
                    // The drift moves on once per tick inside the timed loop, so its cost is
                    // charged to the chorus, the one program here that reads it.
                    drift.advance();
                    out = chorus.process (x, programLine, predelay, settings.chorus, drift, 1.0f);
                    break;
                case halyard::ProgramId::echo:
                    out = echo.process (x, programLine, predelay, echoTime, 1.0f);
                    break;
                case halyard::ProgramId::space:
                    out = space.process (x, programLine, predelay, 1.0f);
                    break;
            }
            benchmark::DoNotOptimize (out);
        }
    }
    // Items are ticks here, not host samples, so the items-per-second figure is ticks per second.
    state.SetItemsProcessed (static_cast<int64_t> (state.iterations()) * blockSize);
}

void programsAndRates (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "program", "rate" });
    // Six programs at three rates make 18 runs for each machine count.
    b->ArgsProduct ({ { 0, 1, 2, 3, 4, 5 }, { 44100, 48000, 96000 } });
    b->Unit (benchmark::kMicrosecond);
}
} // namespace

BENCHMARK (programTicks)->ArgName ("program")->DenseRange (0, 5)->Unit (benchmark::kNanosecond);
BENCHMARK (machines<1>)->Apply (programsAndRates);
BENCHMARK (machines<2>)->Apply (programsAndRates);
