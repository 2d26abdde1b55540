// Proves the audio callback neither allocates, takes a lock nor calls the system: every allocation
// and every mutex lock in this test program is counted while a block is processed, and a thread
// that may make no system call processes the same blocks.

#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace
{
#if defined(__has_feature)
constexpr bool sanitizerRuntime = __has_feature (address_sanitizer) || __has_feature (thread_sanitizer);
#else
constexpr bool sanitizerRuntime = false;
#endif

std::atomic<bool> watching { false };
std::atomic<int> allocations { 0 };
std::atomic<int> locks { 0 };

void* countedAllocation (std::size_t size)
{
    if (watching.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return countedAllocation (size); }
void* operator new[] (std::size_t size) { return countedAllocation (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    static const auto realLock = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    if (watching.load (std::memory_order_relaxed))
        locks.fetch_add (1, std::memory_order_relaxed);
    return realLock (mutex);
}

namespace halyard::test
{
namespace
{
TEST (RealtimeProbe, SeesAnAllocationAndALock)
{
    std::mutex mutex;
    watching = true;
    auto block = std::make_unique<float[]> (16);
    mutex.lock();
    mutex.unlock();
    watching = false;
    EXPECT_EQ (allocations.exchange (0), 1);
    EXPECT_EQ (locks.exchange (0), 1);
}

class RealtimeTest : public testing::TestWithParam<int>
{
};

// Every change between blocks that makes the processor rebuild something, with host resets in
// between; the blocks themselves are processed by the callable given to run. Everything is
// allocated up front.
class EveryChange
{
public:
    explicit EveryChange (ProcessorRig& rigToRun) : rig (rigToRun)
    {
        const std::pair<const char*, float> settings[] {
            { "program", 1.0f }, { "dual", 1.0f },     { "routing", 1.0f }, { "preplus", 120.0f }, { "lowcut", 300.0f },
            { "highcut", 5000.0f }, { "width", 1.7f }, { "duck", 0.8f },   { "presync", 1.0f },   { "program", 4.0f },
            { "bypass", 1.0f },  { "noise", 1.0f },   { "bypass", 0.0f },  { "dual", 0.0f },      { "time", 3.0f },
        };
        for (const auto& [id, value] : settings)
        {
            auto* parameter = rig.processor.parameters.getParameter (id);
            changes.emplace_back (parameter, parameter->convertTo0to1 (value));
        }
    }

    template <typename ProcessBlock>
    void run (ProcessBlock&& processBlockWatched)
    {
        int blocksDone = 0;
        for (const auto& [parameter, value] : changes)
        {
            parameter->setValueNotifyingHost (value);
            for (int repeat = 0; repeat < std::max (1, 8192 / rig.blockSize); ++repeat)
            {
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, input.data(), rig.blockSize);
                if (blocksDone % 7 == 3)
                    rig.processor.reset();

                processBlockWatched (buffer, midi);
                ++blocksDone;
            }
        }
    }

private:
    ProcessorRig& rig;
    juce::AudioBuffer<float> buffer { 2, rig.blockSize };
    juce::MidiBuffer midi;
    const std::vector<float> input = noise (static_cast<size_t> (rig.blockSize), 1);
    std::vector<std::pair<juce::RangedAudioParameter*, float>> changes;
};

TEST_P (RealtimeTest, ProcessingNeverAllocatesOrLocksWhileParametersChange)
{
    ProcessorRig rig (44100.0, 2, 2, GetParam());
    rig.prepare();

    EveryChange (rig).run ([&] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
        watching = true;
        rig.processor.processBlock (buffer, midi);
        watching = false;
    });

    EXPECT_EQ (allocations.exchange (0), 0);
    EXPECT_EQ (locks.exchange (0), 0);
}

// The audio thread in the kernel's strict system-call mode, where any system call but read,
// write and exit kills the thread: reaching the end of its blocks proves processing made none.
TEST_P (RealtimeTest, ProcessingMakesNoSystemCall)
{
    if (sanitizerRuntime)
        GTEST_SKIP() << "the sanitizer's runtime makes system calls of its own";

    ProcessorRig rig (44100.0, 2, 2, GetParam());
    rig.prepare();

    EveryChange everyChange (rig);
    std::atomic<bool> strict { false }, finished { false };
    std::thread audio ([&] {
        strict = prctl (PR_SET_SECCOMP, SECCOMP_MODE_STRICT) == 0;
        if (! strict)
            return;
        everyChange.run ([&] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
            rig.processor.processBlock (buffer, midi);
        });
        finished = true;
        syscall (SYS_exit, 0); // the library's own thread exit would make system calls
    });
    audio.join();

    ASSERT_TRUE (strict) << "the kernel refused strict system-call mode";
    EXPECT_TRUE (finished) << "the audio thread was killed for a system call";
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, RealtimeTest, testing::Values (1, 64, 480, 4096));
} // namespace
} // namespace halyard::test
