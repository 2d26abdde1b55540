// The whole plug-in: stereo blocks of 512 samples through processBlock, silence after a burst,
// the cost of small blocks against large ones and the slowest of many small blocks, and the memory
// one prepared instance holds.

#include "processor/HalyardProcessor.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <ctime>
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
    silenceAfterNoise,
    preplusAlone,
    duckAlone,
    lowCutAlone,
    highCutAlone,
    widthAlone
};

struct Extra
{
    const char* id;
    float value;
};

// In the order of the setups that switch one of them on alone.
constexpr Extra extras[] { { "preplus", 80.0f }, { "duck", 0.6f }, { "lowcut", 150.0f }, { "highcut", 9000.0f }, { "width", 1.4f } };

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
        for (const auto& extra : extras)
            set (extra.id, extra.value);
    if (setup >= Setup::preplusAlone)
    {
        const auto& extra = extras[static_cast<int> (setup) - static_cast<int> (Setup::preplusAlone)];
        set (extra.id, extra.value);
    }
}

// A prepared processor fed noise in blocks of one size; ramps, glides and the duck have come to
// rest before it is timed.
class PreparedProcessor
{
public:
    PreparedProcessor (Setup setup, double rate, int length) : blockSize (length)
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

        for (int block = 0; block < 100 + 100 * 512 / blockSize; ++block)
            process (noise);
        // Silence follows the noise so that a long reverb tail fades towards the denormal range, and
        // then the machine sleeps.
        if (setup == Setup::silenceAfterNoise)
            input = &silence;
    }

    void processOneBlock() { process (*input); }

    void process (const juce::AudioBuffer<float>& source)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    HalyardProcessor processor;
    const int blockSize;
    juce::AudioBuffer<float> noise { 2, blockSize }, silence { 2, blockSize };

private:
    const juce::AudioBuffer<float>* input = &noise;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
};

void countRealTime (benchmark::State& state, double samples, double rate)
{
    state.SetItemsProcessed (static_cast<int64_t> (samples));
    state.counters["realTime"] = benchmark::Counter (samples / rate, benchmark::Counter::kIsRate);
}

void processBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto setup = static_cast<Setup> (state.range (0));
    const auto rate = static_cast<double> (state.range (1));
    PreparedProcessor prepared (setup, rate, 512);

    for (auto _ : state)
        prepared.processOneBlock();

    countRealTime (state, static_cast<double> (state.iterations()) * prepared.blockSize, rate);
}

// Default settings, timed over 20 s of silence after each burst of 1 s of noise: the tail, the
// machine falling asleep and its sleep.
void silenceAfterBurst (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto rate = static_cast<double> (state.range (0));
    PreparedProcessor prepared (Setup::defaults, rate, 512);
    const auto blocksIn = [&] (double seconds) { return static_cast<int> (seconds * rate / prepared.blockSize); };

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int block = 0; block < blocksIn (1.0); ++block)
            prepared.process (prepared.noise);
        state.ResumeTiming();
        for (int block = 0; block < blocksIn (20.0); ++block)
            prepared.process (prepared.silence);
    }

    countRealTime (state, static_cast<double> (state.iterations()) * blocksIn (20.0) * prepared.blockSize, rate);
}

// The processing thread's own CPU time, in nanoseconds: other programs on the machine do not count.
double threadNanoseconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) * 1.0e9 + static_cast<double> (now.tv_nsec);
}

double nanosecondsPerSample (PreparedProcessor& prepared, int samples)
{
    const auto start = threadNanoseconds();
    for (int done = 0; done < samples; done += prepared.blockSize)
        prepared.processOneBlock();
    return (threadNanoseconds() - start) / samples;
}

// Default settings at 48 kHz in small blocks against 512-sample blocks, the two timed in turns:
// smallOverLarge is the cost of a sample in small blocks over its cost in large ones, which shows
// what the plug-in spends per block whatever its length.
void smallBlocksAgainstLarge (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    PreparedProcessor small (Setup::defaults, 48000.0, static_cast<int> (state.range (0)));
    PreparedProcessor large (Setup::defaults, 48000.0, 512);
    constexpr int samplesPerTurn = 8192;

    double smallNs = 0.0, largeNs = 0.0;
    for (auto _ : state)
    {
        smallNs += nanosecondsPerSample (small, samplesPerTurn);
        largeNs += nanosecondsPerSample (large, samplesPerTurn);
    }

    const auto turns = static_cast<double> (state.iterations());
    state.counters["smallNsPerSample"] = smallNs / turns;
    state.counters["largeNsPerSample"] = largeNs / turns;
    state.counters["smallOverLarge"] = smallNs / largeNs;
}

// Ten seconds of default settings at 48 kHz in 64-sample blocks, each block timed in the thread's
// CPU time: the slowest block in microseconds and as a share of the block's duration (1.33 ms),
// and the median block.
void slowestSmallBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    constexpr double rate = 48000.0;
    PreparedProcessor prepared (Setup::defaults, rate, 64);
    std::vector<double> microseconds (static_cast<size_t> (10.0 * rate / prepared.blockSize));

    for (auto _ : state)
    {
        for (auto& block : microseconds)
        {
            const auto start = threadNanoseconds();
            prepared.processOneBlock();
            block = (threadNanoseconds() - start) / 1000.0;
        }
    }

    const auto blockMicroseconds = 1.0e6 * prepared.blockSize / rate;
    const auto slowest = *std::max_element (microseconds.begin(), microseconds.end());
    std::nth_element (microseconds.begin(), microseconds.begin() + static_cast<std::ptrdiff_t> (microseconds.size() / 2), microseconds.end());
    state.counters["slowestUs"] = slowest;
    state.counters["slowestShareOfBlock"] = slowest / blockMicroseconds;
    state.counters["medianUs"] = microseconds[microseconds.size() / 2];
}

void setupsAndRates (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "setup", "rate" });
    for (auto setup : { Setup::defaults, Setup::dualSeries, Setup::everyExtra, Setup::silenceAfterNoise })
        for (auto rate : { 44100, 48000, 96000 })
            b->Args ({ static_cast<int64_t> (setup), rate });
}

// The defaults and each extra alone, at 48 and 96 kHz: where the time of every extra goes.
void eachExtraAlone (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "setup", "rate" });
    for (auto setup : { Setup::defaults, Setup::preplusAlone, Setup::duckAlone, Setup::lowCutAlone, Setup::highCutAlone, Setup::widthAlone })
        for (auto rate : { 48000, 96000 })
            b->Args ({ static_cast<int64_t> (setup), rate });
}

void oneExtra (benchmark::State& state) { processBlock (state); }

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
// setup: 0 default settings, 4 to 8 Pre+, duck, low cut, high cut or width alone.
BENCHMARK (oneExtra)->Apply (eachExtraAlone)->Unit (benchmark::kMicrosecond);
BENCHMARK (silenceAfterBurst)->ArgName ("rate")->Arg (44100)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);

BENCHMARK (smallBlocksAgainstLarge)->ArgName ("block")->Arg (32)->Arg (64)->Arg (128)->Unit (benchmark::kMillisecond);
BENCHMARK (slowestSmallBlock)->Iterations (1)->Unit (benchmark::kMillisecond);
