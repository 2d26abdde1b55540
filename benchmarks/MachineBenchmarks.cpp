#include "machine/Machine.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// One machine on the Delay program at the host rate given as the argument, fed with noise in blocks.
void machineOnDelayProgram (benchmark::State& state)
{
    const auto rate = static_cast<double> (state.range (0));
    constexpr std::size_t blockSize = 512;

    halyard::MachineSettings settings;
    settings.program = static_cast<int32_t> (halyard::ProgramId::delay);
    settings.ldelay = 12;
    settings.rdelay = 31;
    settings.predelay = 1;
    settings.mix = 0.5f;
    halyard::Machine machine;
    machine.applySettings (settings);
    machine.prepare (rate);

    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> input (blockSize), left (blockSize), right (blockSize);
    for (auto& x : input)
        x = noise (random);

    for (auto _ : state)
    {
        for (std::size_t i = 0; i < blockSize; ++i)
            machine.processSample (input[i], left[i], right[i]);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }

    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.SetItemsProcessed (static_cast<int64_t> (samples));
    state.counters["realTime"] = benchmark::Counter (samples / rate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (machineOnDelayProgram)->Arg (44100)->Arg (48000)->Arg (96000)->Unit (benchmark::kMicrosecond);
