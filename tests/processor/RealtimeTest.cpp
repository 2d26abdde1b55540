// Proves the audio callback neither allocates nor takes a lock: every allocation and every mutex
// lock in this test program is counted while a block is processed.

#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace
{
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

TEST_P (RealtimeTest, ProcessingNeverAllocatesOrLocksWhileParametersChange)
{
    const auto blockSize = GetParam();
    ProcessorRig rig (44100.0, 2, 2, blockSize);
    rig.prepare();

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto input = noise (static_cast<size_t> (blockSize), 1);

    // Every change between blocks that makes the processor rebuild something.
    const std::vector<std::pair<const char*, float>> changes {
        { "program", 1.0f }, { "dual", 1.0f },     { "routing", 1.0f }, { "preplus", 120.0f }, { "lowcut", 300.0f },
        { "highcut", 5000.0f }, { "width", 1.7f }, { "duck", 0.8f },   { "presync", 1.0f },   { "program", 4.0f },
        { "bypass", 1.0f },  { "noise", 1.0f },   { "bypass", 0.0f },  { "dual", 0.0f },      { "time", 3.0f },
    };

    int blocksDone = 0;
    for (const auto& [id, value] : changes)
    {
        rig.set (id, value);
        for (int repeat = 0; repeat < std::max (1, 8192 / blockSize); ++repeat)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input.data(), blockSize);
            if (blocksDone % 7 == 3)
                rig.processor.reset();

            watching = true;
            rig.processor.processBlock (buffer, midi);
            watching = false;
            ++blocksDone;
        }
    }

    EXPECT_EQ (allocations.exchange (0), 0);
    EXPECT_EQ (locks.exchange (0), 0);
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, RealtimeTest, testing::Values (1, 64, 480, 4096));
} // namespace
} // namespace halyard::test
