// The whole plug-in: stereo blocks of 512 samples through processBlock, and the memory one
// prepared instance holds.

#include "processor/HalyardProcessor.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <memory>
#include <random>
#include <vector>

namespace
{
enum class Setup
{
    defaults,
    dualSeries,
    everyExtra,
    silenceAfterNoise
};

void configure (HalyardProcessor& processor, Setup setup)
{
    auto set = [&processor] (const char* id, float value) {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    if (setup == Setup::dualSeries)
    {
        set ("dual", 1.0f);
        set ("routing", 1.0f);
    }
    if (setup == Setup::everyExtra)
    {
        set ("preplus", 80.0f);
        set ("duck", 0.6f);
        set ("lowcut", 150.0f);
        set ("highcut", 9000.0f);
        set ("width", 1.4f);
    }
}

void processBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto setup = static_cast<Setup> (state.range (0));
    const auto rate = static_cast<double> (state.range (1));
    constexpr int blockSize = 512;

    HalyardProcessor processor;
    configure (processor, setup);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    juce::AudioBuffer<float> input (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, noise (random));

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // The clock starts once ramps, glides and the duck have come to rest; silence follows the noise
    // so that a long reverb tail fades towards the denormal range.
    for (int block = 0; block < 200; ++block)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
    }
    if (setup == Setup::silenceAfterNoise)
        input.clear();

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.SetItemsProcessed (static_cast<int64_t> (samples));
    state.counters["realTime"] = benchmark::Counter (samples / rate, benchmark::Counter::kIsRate);
}

void setupsAndRates (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "setup", "rate" });
    for (auto setup : { Setup::defaults, Setup::dualSeries, Setup::everyExtra, Setup::silenceAfterNoise })
        for (auto rate : { 44100, 48000, 96000 })
            b->Args ({ static_cast<int64_t> (setup), rate });
}

double residentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream ("/proc/self/statm") >> pages >> resident;
    return static_cast<double> (resident) * static_cast<double> (sysconf (_SC_PAGESIZE));
}

double heapBytes()
{
    const auto info = mallinfo2();
    return static_cast<double> (info.uordblks + info.hblkhd);
}

// Resident memory and heap taken by each of several instances prepared at the rate, without
// an editor. Measured once: freed memory that the allocator keeps would hide a second round,
// so the resident figure of the second rate reads low unless run alone (--benchmark_filter).
void memoryPerPreparedInstance (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto rate = static_cast<double> (state.range (0));
    constexpr int instances = 8;
    constexpr double mebibyte = 1024.0 * 1024.0;

    for (auto _ : state)
    {
        std::vector<std::unique_ptr<HalyardProcessor>> processors;
        const auto residentBefore = residentBytes();
        const auto heapBefore = heapBytes();
        for (int i = 0; i < instances; ++i)
        {
            auto& processor = *processors.emplace_back (std::make_unique<HalyardProcessor>());
            processor.setRateAndBufferSizeDetails (rate, 512);
            processor.prepareToPlay (rate, 512);
        }
        state.counters["residentMiB"] = (residentBytes() - residentBefore) / instances / mebibyte;
        state.counters["heapMiB"] = (heapBytes() - heapBefore) / instances / mebibyte;
    }
}
} // namespace

BENCHMARK (memoryPerPreparedInstance)->ArgName ("rate")->Arg (48000)->Arg (192000)->Iterations (1)->Unit (benchmark::kMillisecond);

// setup: 0 default settings (one machine on Reverb), 1 DUAL in series, 2 every extra active,
// 3 silence after noise (denormals must not slow the tail down).
BENCHMARK (processBlock)->Apply (setupsAndRates)->Unit (benchmark::kMicrosecond);
