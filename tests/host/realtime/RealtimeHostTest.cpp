// The built Velmora.vst3 and Velmora.lv2, loaded as a DAW loads them and run on an audio thread of
// the test's own, at every block size, rate and layout, with parameter changes coming the host's
// way and state restores between blocks. On that thread every heap allocation, free and mutex
// lock inside process() and run() is counted, the framework's wrapper code in the plug-in
// included (AudioThreadWatch.cpp); then the same blocks run again in the kernel's strict
// system-call mode.

#include "AudioThreadWatch.h"
#include "HostedPlugin.h"
#include "Lv2Instance.h"
#include "Vst3Changes.h"

#include "processor/ParameterTreeHost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <random>
#include <span>
#include <utility>

namespace
{
using rtwatch::AudioThread;
using rtwatch::Events;
using Set = juce::AudioChannelSet;

// What one call of the plug-in's audio entry point may do on the audio thread.
struct Allowance
{
    // In a call without parameter changes.
    Events plainCall;
    // Once more in the first call on a thread that has not called the plug-in before.
    Events firstCallOnAThread;
    // Once more in the first call on a thread that brings parameter changes.
    Events firstChangeOnAThread;
    // At most, for each parameter change that a call brings.
    int locksPerChange = 0;
    // Once more in a call longer than the one before.
    Events longerCall;
};

Events operator+ (Events a, const Events& b)
{
    return { a.allocations + b.allocations, a.frees + b.frees, a.locks + b.locks };
}

// A change a host makes: a parameter and its new value in the parameter's own unit.
struct Move
{
    const char* id;
    float value;
};

constexpr Move moves[] {
    { "program", 1.0f },  { "dual", 1.0f },      { "routing", 1.0f }, { "preplus", 120.0f }, { "lowcut", 300.0f },
    { "highcut", 5000.0f }, { "width", 1.7f },   { "duck", 0.8f },    { "presync", 1.0f },    { "program", 4.0f },
    { "bypass", 1.0f },   { "noise", 1.0f },     { "bypass", 0.0f },  { "dual", 0.0f },       { "time", 3.0f },
    { "program2", 5.0f }, { "mix", 0.9f },
};
constexpr int movesPerChange = 2;

// One block of the run: its length, the host's changes and whether the state saved at the start is
// restored before it.
struct PlannedBlock
{
    int numSamples;
    std::span<const Move> changes;
    bool restoreBefore;
};

// Blocks for about 1.5 s of audio (16 at least), parameter changes every 60 ms, state restores
// at a third and two thirds, and one block shorter than the largest.
std::vector<PlannedBlock> planBlocks (double rate, int blockSize)
{
    const auto numBlocks = std::max (16, static_cast<int> (rate * 1.5 / blockSize));
    const auto changeEvery = std::max (1, static_cast<int> (rate * 0.06 / blockSize));

    std::vector<PlannedBlock> blocks;
    size_t nextMove = 0;
    for (int b = 0; b < numBlocks; ++b)
    {
        PlannedBlock block { blockSize, {}, b == numBlocks / 3 || b == 2 * numBlocks / 3 };
        if (b % changeEvery == changeEvery - 1)
        {
            block.changes = std::span<const Move> (moves).subspan (nextMove, movesPerChange);
            nextMove = (nextMove + movesPerChange) % (std::size (moves) - movesPerChange);
        }
        if (b == numBlocks - 2)
            block.numSamples = std::max (1, blockSize / 2 - 3);
        blocks.push_back (block);
    }
    return blocks;
}

// A plug-in under test, as the host of one format drives it.
class HostedFormat
{
public:
    virtual ~HostedFormat() = default;

    virtual std::string name() const = 0;
    virtual Allowance allowance() const = 0;

    // Message thread, audio stopped.
    virtual bool prepare (double rate, int maximumBlock) = 0;
    virtual void restoreStartingState() = 0;

    // Audio thread: the host's own work for the next block, then the plug-in's call.
    virtual void queue (const PlannedBlock& block) noexcept = 0;
    virtual void process (int numSamples) noexcept = 0;
};

// The VST3 set up by the framework's host, then processed through its IAudioProcessor with
// parameter changes of the host's own, as a DAW does.
class HostedVst3 final : public HostedFormat
{
public:
    HostedVst3 (const Set& inputLayout, const Set& outputLayout) : input (inputLayout), output (outputLayout)
    {
        plugin = hosttest::loadPlugin (format, hosttest::vst3Bundle.getFullPathName());
        if (plugin == nullptr)
            return;
        plugin->getStateInformation (startingState);
        for (size_t m = 0; m < std::size (moves); ++m)
        {
            const auto* own = parameterModel.parameters.getParameter (moves[m].id);
            for (auto* hosted : plugin->getParameters())
                if (hosted->getName (100) == own->getName (100))
                    targets[m] = { static_cast<Steinberg::Vst::ParamID> (dynamic_cast<juce::HostedAudioProcessorParameter*> (hosted)->getParameterID().getLargeIntValue()),
                                   own->convertTo0to1 (moves[m].value) };
        }
    }

    ~HostedVst3() override
    {
        if (processor != nullptr)
            processor->release();
    }

    std::string name() const override
    {
        return ("VST3 " + input.getDescription() + " -> " + output.getDescription()).toStdString();
    }

    // The framework's wrapper copies a small channel map in every call, before the plug-in's own
    // processing begins: the plug-in's pool serves it on a thread that has processed before, the
    // heap on a thread's first call. It takes the processor's callback lock, and announces a
    // parameter's change to its listeners under their locks, the parameter's own and the
    // parameter tree's.
    Allowance allowance() const override { return { { 0, 0, 1 }, { 1, 1, 0 }, {}, 2 }; }

    bool prepare (double rate, int maximumBlock) override
    {
        if (plugin == nullptr)
            return false;
        plugin->releaseResources();
        if (! plugin->setBusesLayout (hosttest::layoutOf (input, output)))
            return false;
        hosttest::prepare (*plugin, rate, maximumBlock);

        if (processor == nullptr)
        {
            hosttest::Vst3ClientAccess access ([this] (const auto& client) {
                client.getIComponentPtr()->queryInterface (Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));
            });
            plugin->getExtensions (access);
        }
        makeBuffers (rate, maximumBlock);
        return processor != nullptr;
    }

    void restoreStartingState() override { plugin->setStateInformation (startingState.getData(), static_cast<int> (startingState.getSize())); }

    void queue (const PlannedBlock& block) noexcept override
    {
        changes.clear();
        for (const auto& move : block.changes)
        {
            const auto& [id, value] = targets[static_cast<size_t> (&move - moves)];
            Steinberg::int32 index = 0;
            auto* queue = changes.addParameterData (id, index);
            for (const auto offset : { 0, block.numSamples / 2, block.numSamples - 1 })
                queue->addPoint (offset, value, index);
        }
        for (auto& channel : inputChannels)
            std::copy_n (signal.begin(), block.numSamples, channel.begin());
    }

    void process (int numSamples) noexcept override
    {
        data.numSamples = numSamples;
        processor->process (data);
        context.projectTimeSamples += numSamples;
    }

private:
    void makeBuffers (double rate, int maximumBlock)
    {
        signal = noise (maximumBlock);
        inputChannels.assign (static_cast<size_t> (input.size()), std::vector<float> (static_cast<size_t> (maximumBlock)));
        outputChannels.assign (static_cast<size_t> (output.size()), std::vector<float> (static_cast<size_t> (maximumBlock)));
        inputPointers.clear();
        outputPointers.clear();
        for (auto& channel : inputChannels)
            inputPointers.push_back (channel.data());
        for (auto& channel : outputChannels)
            outputPointers.push_back (channel.data());

        inputBus = {};
        inputBus.numChannels = input.size();
        inputBus.channelBuffers32 = inputPointers.data();
        outputBus = {};
        outputBus.numChannels = output.size();
        outputBus.channelBuffers32 = outputPointers.data();

        context = {};
        context.state = Steinberg::Vst::ProcessContext::kPlaying | Steinberg::Vst::ProcessContext::kTempoValid;
        context.sampleRate = rate;
        context.tempo = 120.0;

        data = {};
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        data.inputParameterChanges = &changes;
        data.outputParameterChanges = &changesOut;
        data.processContext = &context;
    }

    static std::vector<float> noise (int length)
    {
        std::mt19937 random (7);
        std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
        std::vector<float> samples (static_cast<size_t> (length));
        for (auto& s : samples)
            s = sample (random);
        return samples;
    }

    const Set input, output;
    // The plug-in's parameters, for their names and normalised values.
    const halyard::ParameterTreeHost parameterModel;
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    juce::MemoryBlock startingState;
    // Each move's parameter and normalised value.
    std::array<std::pair<Steinberg::Vst::ParamID, double>, std::size (moves)> targets {};

    std::vector<float> signal;
    std::vector<std::vector<float>> inputChannels, outputChannels;
    std::vector<float*> inputPointers, outputPointers;
    Steinberg::Vst::AudioBusBuffers inputBus {}, outputBus {};
    Steinberg::Vst::ProcessContext context {};
    rthost::Vst3ParameterChanges changes, changesOut;
    Steinberg::Vst::ProcessData data {};
};

// The LV2, made anew for every rate and largest block as LV2 hosts do, in the one layout its
// bundle declares; its power switch is the host's "enabled" port.
class HostedLv2 final : public HostedFormat
{
public:
    std::string name() const override { return "LV2 stereo"; }

    // The framework's wrapper takes the processor's callback lock, and hands the "enabled" port to
    // the power switch, whose listeners it notifies under their lock. It copies the ports into a
    // buffer that follows the length of each call: after a shorter call it is made anew on the
    // heap, and the old one freed.
    Allowance allowance() const override { return { { 0, 0, 2 }, {}, {}, 2, { 1, 1, 0 } }; }

    bool prepare (double rate, int maximumBlock) override
    {
        instance = std::make_unique<rthost::Lv2Instance> (VELMORA_LV2_URI, hosttest::lv2Bundle, rate, maximumBlock);
        if (! instance->isValid())
            return false;
        for (size_t m = 0; m < std::size (moves); ++m)
            urids[m] = instance->map ((juce::String (VELMORA_LV2_URI) + ":" + moves[m].id).toRawUTF8());
        startingState = instance->save();
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < maximumBlock; ++i)
                instance->input (channel)[i] = 0.25f * std::sin (0.01f * static_cast<float> (i * (channel + 1)));
        return true;
    }

    void restoreStartingState() override { instance->restore (startingState); }

    void queue (const PlannedBlock& block) noexcept override
    {
        for (const auto& move : block.changes)
        {
            if (std::string_view (move.id) == "bypass")
            {
                instance->setEnabled (move.value < 0.5f);
                continue;
            }
            const auto urid = urids[static_cast<size_t> (&move - moves)];
            instance->sendParameter (urid, move.value, 0);
            instance->sendParameter (urid, move.value, block.numSamples / 2);
        }
    }

    void process (int numSamples) noexcept override { instance->run (numSamples); }

private:
    std::unique_ptr<rthost::Lv2Instance> instance;
    std::array<LV2_URID, std::size (moves)> urids {};
    rthost::Lv2Instance::State startingState;
};

// What happened in each block of one run.
struct BlockRecord
{
    Events events;
    int changes = 0;
    bool longerThanTheOneBefore = false;
};

// Runs the planned blocks on an audio thread; every block's events are kept in the records.
bool runBlocks (HostedFormat& hosted, const std::vector<PlannedBlock>& blocks, AudioThread::Mode mode, std::vector<BlockRecord>& records)
{
    records.assign (blocks.size(), {});
    const std::function<void()> restore = [&hosted] { hosted.restoreStartingState(); };
    AudioThread audio;
    return audio.run (mode, [&] (AudioThread& thread) {
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            if (blocks[b].restoreBefore)
                thread.onMessageThread (restore);
            hosted.queue (blocks[b]);
            const std::function<void()> call = [&hosted, n = blocks[b].numSamples] { hosted.process (n); };
            records[b] = { rtwatch::countWhile (call), static_cast<int> (blocks[b].changes.size()),
                           b > 0 && blocks[b].numSamples > blocks[b - 1].numSamples };
        }
    });
}

// The first block whose events differ from the allowance, described; empty when none does.
std::string firstBlockBeyond (const Allowance& allowance, const std::vector<BlockRecord>& records)
{
    auto changesSeen = false;
    for (size_t b = 0; b < records.size(); ++b)
    {
        const auto& [events, changes, longer] = records[b];
        auto allowed = allowance.plainCall;
        if (b == 0)
            allowed = allowed + allowance.firstCallOnAThread;
        if (longer)
            allowed = allowed + allowance.longerCall;
        if (changes > 0 && ! std::exchange (changesSeen, true))
            allowed = allowed + allowance.firstChangeOnAThread;

        const auto locksInRange = events.locks >= allowed.locks && events.locks <= allowed.locks + changes * allowance.locksPerChange;
        if (events.allocations != allowed.allocations || events.frees != allowed.frees || ! locksInRange)
            return "block " + std::to_string (b) + " (" + std::to_string (changes) + " parameter changes): "
                   + std::to_string (events.allocations) + " allocations, " + std::to_string (events.frees) + " frees, "
                   + std::to_string (events.locks) + " locks";
    }
    return {};
}

struct FormatCase
{
    const char* label;
    std::function<std::unique_ptr<HostedFormat>()> make;
};

void PrintTo (const FormatCase& formatCase, std::ostream* out) { *out << formatCase.label; }

class RealtimeThroughTheBinary : public testing::TestWithParam<FormatCase>
{
};

TEST_P (RealtimeThroughTheBinary, ProcessingAllocatesLocksAndCallsTheSystemOnlyAsAllowed)
{
    auto hosted = GetParam().make();
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto blockSize : { 32, 64, 512, 4096 })
        {
            const auto where = hosted->name() + ", " + std::to_string (static_cast<int> (rate)) + " Hz, blocks of " + std::to_string (blockSize);
            ASSERT_TRUE (hosted->prepare (rate, blockSize)) << where;
            const auto blocks = planBlocks (rate, blockSize);
            std::vector<BlockRecord> records;

            ASSERT_TRUE (runBlocks (*hosted, blocks, AudioThread::Mode::normal, records)) << where;
            EXPECT_EQ (firstBlockBeyond (hosted->allowance(), records), "") << where;

            hosted->restoreStartingState();
            EXPECT_TRUE (runBlocks (*hosted, blocks, AudioThread::Mode::strict, records)) << where << ": the audio thread was killed for a system call";
            hosted->restoreStartingState();
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats,
                          RealtimeThroughTheBinary,
                          testing::Values (FormatCase { "Vst3MonoToMono", [] { return std::make_unique<HostedVst3> (Set::mono(), Set::mono()); } },
                                           FormatCase { "Vst3MonoToStereo", [] { return std::make_unique<HostedVst3> (Set::mono(), Set::stereo()); } },
                                           FormatCase { "Vst3StereoToStereo", [] { return std::make_unique<HostedVst3> (Set::stereo(), Set::stereo()); } },
                                           FormatCase { "Lv2Stereo", [] { return std::make_unique<HostedLv2>(); } }),
                          [] (const auto& info) { return std::string (info.param.label); });

// The watch itself, on a library loaded the way a plug-in is.
class RealtimeProbe : public testing::Test
{
protected:
    void SetUp() override
    {
        library = dlopen (VELMORA_REALTIME_PROBE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (library, nullptr) << dlerror();
    }

    void (*function (const char* name)) () { return reinterpret_cast<void (*)()> (dlsym (library, name)); }

    void* library = nullptr;
};

TEST_F (RealtimeProbe, CountsTheAllocationsFreesAndLocksOfALoadedLibrary)
{
    auto* allocateAndLock = function ("velmoraProbeAllocateAndLock");
    Events counted;
    AudioThread audio;
    EXPECT_TRUE (audio.run (AudioThread::Mode::normal, [&] (AudioThread&) { counted = rtwatch::countWhile (allocateAndLock); }));
    EXPECT_EQ (counted, (Events { 2, 2, 1 }));

    allocateAndLock();
    EXPECT_EQ (rtwatch::countWhile ([] {}), Events {}) << "events outside the watch were counted";
}

TEST_F (RealtimeProbe, StrictModeEndsAThreadWhoseLibraryCallsTheSystem)
{
    auto* callTheSystem = function ("velmoraProbeCallTheSystem");
    AudioThread audio;
    EXPECT_FALSE (audio.run (AudioThread::Mode::strict, [&] (AudioThread&) { callTheSystem(); }));
    EXPECT_TRUE (audio.run (AudioThread::Mode::strict, [&] (AudioThread&) {}));
}
} // namespace
