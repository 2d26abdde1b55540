#pragma once

#include "machine/Emphasis.h"

#include <algorithm>
#include <cstdint>

namespace halyard
{
// The unit's input converter at the program rate: pre-emphasis, gain-ranging hiss, hard clip with a
// clip counter and a peak meter, de-emphasis.
class InputConverter
{
public:
    static constexpr double clipLevel = emphasis::clipLevel;
    static constexpr int rangeHoldTicks = 7680;

    void reset() noexcept;
    void setHiss (bool enabled) noexcept { hissEnabled = enabled; }

    float process (float in) noexcept
    {
        double e = emphasisPair.emphasise (in);
        peak = std::max (peak, std::abs (e));
        updateRange (std::abs (e));
        if (hissEnabled)
            e += nextGaussian() * range * hissLevel;
        if (exceedsClipLevel (e))
            ++clipCount;
        return static_cast<float> (emphasisPair.deEmphasise (clipToLevel (e)));
    }

    // Largest emphasised level since the last call.
    double takePeak() noexcept;
    // Clipped ticks since the last call.
    int32_t takeClipCount() noexcept;

    bool isFinite() const noexcept { return std::isfinite (emphasisPair.e1) && std::isfinite (emphasisPair.y1); }

private:
    void updateRange (double level) noexcept
    {
        const int wanted = rangeFor (level);
        if (wanted > range)
        {
            range = wanted;
            hold = rangeHoldTicks;
        }
        else if (--hold <= 0)
        {
            range = wanted;
            hold = rangeHoldTicks;
        }
    }

    static int rangeFor (double level) noexcept
    {
        if (level >= 0.5 * clipLevel)
            return 8;
        if (level >= 0.25 * clipLevel)
            return 4;
        if (level >= 0.125 * clipLevel)
            return 2;
        return 1;
    }

    uint64_t nextRandom() noexcept
    {
        noiseState ^= noiseState << 13;
        noiseState ^= noiseState >> 7;
        noiseState ^= noiseState << 17;
        return noiseState;
    }

    // Sum of twelve uniform 16-bit fields: close to normal, unit variance.
    double nextGaussian() noexcept
    {
        uint64_t sum = 0;
        for (int draw = 0; draw < 3; ++draw)
        {
            const uint64_t value = nextRandom();
            sum += (value & 0xffff) + ((value >> 16) & 0xffff) + ((value >> 32) & 0xffff) + (value >> 48);
        }
        return static_cast<double> (sum) * 0x1p-16 - 6.0;
    }

    EmphasisPair<> emphasisPair;
    double hissLevel = 0.0;
    bool hissEnabled = false;
    int32_t range = 1;
    int32_t hold = rangeHoldTicks;
    uint64_t noiseState = 0;
    double peak = 0.0;
    int32_t clipCount = 0;
};
} // namespace halyard
