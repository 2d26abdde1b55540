#pragma once

#include "machine/Finite.h"

#include <cmath>
#include <cstdint>

namespace halyard
{
// Tells when a machine may stop processing: its input has been digital silence, and its output below
// -120 dBFS, for longer than any sound can take to pass through it. The longest path is Echo's first
// echo at its longest time after the longest predelay, 9734 ticks (406 ms); half a second covers it
// with the converters' delays. A sound still inside has therefore been heard within the window, and
// every later repeat or reflection of it is quieter.
class SleepWatch
{
public:
    static constexpr float quietLevel = 1.0e-6f; // -120 dBFS
    static constexpr double windowSeconds = 0.5;

    void prepare (double hostRate) noexcept { window = static_cast<int64_t> (std::ceil (hostRate * windowSeconds)); }
    void reset() noexcept { silentInput = quietOutput = 0; }

    bool mayStop() const noexcept { return silentInput > window && quietOutput > window; }

    void watch (float input, float left, float right) noexcept
    {
        silentInput = isSilent (input) ? silentInput + 1 : 0;
        quietOutput = isQuiet (left) && isQuiet (right) ? quietOutput + 1 : 0;
    }

    void watch (const float* input, const float* left, const float* right, int numSamples) noexcept
    {
        silentInput = extendRun (silentInput, numSamples, [input] (int i) { return isSilent (input[i]); });
        quietOutput = extendRun (quietOutput, numSamples,
                                 [left, right] (int i) { return isQuiet (left[i]) && isQuiet (right[i]); });
    }

    // Index of the first sample that is not digital silence, or numSamples.
    static int firstSound (const float* input, int numSamples) noexcept
    {
        int i = 0;
        while (i < numSamples && isSilent (input[i]))
            ++i;
        return i;
    }

    // A non-finite sample is processed as zero, so it counts as silence.
    static bool isSilent (float x) noexcept { return finiteOrZero (x) == 0.0f; }
    static bool isQuiet (float x) noexcept { return std::abs (x) < quietLevel; }

private:
    // The run of samples meeting the condition at the end of a block, counted on from the run before it.
    template <typename Condition>
    static int64_t extendRun (int64_t run, int numSamples, Condition&& holds) noexcept
    {
        int i = numSamples;
        while (i > 0 && holds (i - 1))
            --i;
        return i == 0 ? run + numSamples : numSamples - i;
    }

    int64_t window = 0;
    int64_t silentInput = 0;
    int64_t quietOutput = 0;
};
} // namespace halyard
