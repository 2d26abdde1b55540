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

struct Prepared
{
    juce::ScopedJuceInitialiser_GUI framework;
    HalyardProcessor processor;
    juce::AudioBuffer<float> noise, silence, buffer;
    juce::MidiBuffer midi;

    static constexpr int blockSize = 512;

    Prepared (Setup setup, double rate) : noise (2, blockSize), silence (2, blockSize), buffer (2, blockSize)
    {
        configure (processor, setup);
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        std::mt19937 random (5);
        std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                noise.setSample (c, i, uniform (random));
        silence.clear();
    }

    void process (const juce::AudioBuffer<float>& input)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
};

void countRealTime (benchmark::State& state, double samples, double rate)
{
    state.SetItemsProcessed (static_cast<int64_t> (samples));
    state.counters["realTime"] = benchmark::Counter (samples / rate, benchmark::Counter::kIsRate);
}

void processBlock (benchmark::State& state)
{
    const auto setup = static_cast<Setup> (state.range (0));
    const auto rate = static_cast<double> (state.range (1));
    Prepared rig (setup, rate);

    // The clock starts once ramps, glides and the duck have come to rest; silence follows the noise
    // so that a long reverb tail fades towards the denormal range, and then the machine sleeps.
    for (int block = 0; block < 200; ++block)
        rig.process (rig.noise);
    const auto& input = setup == Setup::silenceAfterNoise ? rig.silence : rig.noise;

    for (auto _ : state)
        rig.process (input);

    countRealTime (state, static_cast<double> (state.iterations()) * Prepared::blockSize, rate);
}

// Default settings, timed over 20 s of silence after each burst of 1 s of noise: the tail, the
// machine falling asleep and its sleep.
void silenceAfterBurst (benchmark::State& state)
{
    const auto rate = static_cast<double> (state.range (0));
    Prepared rig (Setup::defaults, rate);
    const auto blocksIn = [rate] (double seconds) { return static_cast<int> (seconds * rate / Prepared::blockSize); };

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int block = 0; block < blocksIn (1.0); ++block)
            rig.process (rig.noise);
        state.ResumeTiming();
        for (int block = 0; block < blocksIn (20.0); ++block)
            rig.process (rig.silence);
    }

    countRealTime (state, static_cast<double> (state.iterations()) * blocksIn (20.0) * Prepared::blockSize, rate);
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
// 3 silence after noise (denormals must not slow the tail down; soon the machine sleeps).
BENCHMARK (processBlock)->Apply (setupsAndRates)->Unit (benchmark::kMicrosecond);
BENCHMARK (silenceAfterBurst)->ArgName ("rate")->Arg (44100)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);
