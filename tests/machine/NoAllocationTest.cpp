/*
 * Replaces the global allocation functions for the whole test program and uses them to count heap
 * requests while a prepared machine runs. Building and preparing the machine come before
 * countingAllocations is set; lever and program changes, processing, reset and the two take calls
 * come while it is set. The flag is cleared before the expectation, so that gtest's own
 * allocations stay out of the count.
 */
#include "MachineHarness.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace
{
std::atomic<bool> countingAllocations { false };
std::atomic<int> allocations { 0 };
} // namespace

void* operator new (std::size_t size)
{
    if (countingAllocations.load())
        ++allocations;
    // malloc may return null for zero bytes, which would look like a failure here, so one byte is
    // requested instead.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}

namespace halyard
{
using namespace test;

TEST (MachineRealTime, NothingAllocatesAfterPrepare)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto s = delaySettings();
        auto machine = preparedMachine (rate, s);
        allocations = 0;
        countingAllocations = true;
        for (int32_t program = 0; program < 6; ++program)
        {
            s.program = program;
            s.ldelay = 5 * program;
            s.time = 3 * program;
            s.lf = program % 4;
            s.phase = 3 * program;
            s.chorus = program % 4;
            s.predelay = program % 4;
            s.noise = program % 2;
            s.outputs = program % 2;
            machine->applySettings (s);
            for (std::size_t n = 0; n < 6000; ++n)
            {
                const float x = n == 3000 ? std::numeric_limits<float>::max() : sine (440.0, rate, n, 0.5);
                // The outputs go to locals because render would grow its vectors, and that would
                // be counted.
                float left = 0.0f, right = 0.0f;
                machine->processSample (x, left, right);
            }
        }
        machine->reset();
        machine->takeInputPeak();
        machine->takeClipCount();
        countingAllocations = false;
        EXPECT_EQ (allocations.load(), 0) << rate;
    }
}
} // namespace halyard
