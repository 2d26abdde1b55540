#pragma once

#include "machine/Finite.h"
#include "machine/FloatQuad.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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

    // Index of the first sample that is not digital silence, or numSamples. Whole silent stretches are
    // skipped with a test of all their samples at once, which vectorises.
    static int firstSound (const float* input, int numSamples) noexcept
    {
        constexpr int stretch = 16;
        int i = 0;
        while (i + stretch <= numSamples && allSilent (input + i, stretch))
            i += stretch;
        while (i < numSamples && isSilent (input[i]))
            ++i;
        return i;
    }

    // A non-finite sample is processed as zero, so it counts as silence.
    static bool isSilent (float x) noexcept { return finiteOrZero (x) == 0.0f; }
    static bool isQuiet (float x) noexcept { return std::abs (x) < quietLevel; }

private:
    // isSilent of count samples, a multiple of four, four at a time.
    static bool allSilent (const float* input, int count) noexcept
    {
        using Lanes = int32_t __attribute__ ((vector_size (4 * sizeof (int32_t))));
        Lanes sound {};
        for (int i = 0; i < count; i += 4)
        {
            FloatQuad x;
            std::memcpy (&x, input + i, sizeof (x));
            const FloatQuad magnitude = x < 0.0f ? -x : x;
            sound |= (magnitude > 0.0f) & (magnitude <= std::numeric_limits<float>::max());
        }
        return (sound[0] | sound[1] | sound[2] | sound[3]) == 0;
    }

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
