#pragma once

#include "machine/DoublePair.h"

#include <cmath>

namespace halyard
{
// The converter's emphasis pair. Pre-emphasis has gain 1 at DC and about +11 dB at 12 kHz;
// de-emphasis is its exact inverse, so whatever is added or clipped in between is shaped by it.
// Sample is double for one channel, or DoublePair for two.
namespace emphasis
{
    inline constexpr double a = 0.4;
    inline constexpr double b = -0.21;
    inline constexpr double k = (1.0 - b) / (1.0 - a);
    inline constexpr double clipLevel = 1.04607;
} // namespace emphasis

template <typename Sample = double>
struct EmphasisPair
{
    Sample x1 {}; // previous input
    Sample e1 {}; // previous emphasised value
    Sample q1 {}; // previous clipped value
    Sample y1 {}; // previous output

    Sample emphasise (Sample v) noexcept
    {
        const Sample e = emphasis::k * (v - emphasis::a * x1) + emphasis::b * e1;
        x1 = v;
        e1 = e;
        return e;
    }

    Sample deEmphasise (Sample q) noexcept
    {
        const Sample y = (q - emphasis::b * q1) / emphasis::k + emphasis::a * y1;
        q1 = q;
        y1 = y;
        return y;
    }

    void reset() noexcept { x1 = e1 = q1 = y1 = Sample {}; }
};

inline bool exceedsClipLevel (double e) noexcept
{
    return e > emphasis::clipLevel || e < -emphasis::clipLevel;
}

// Limits e to the clip level; a NaN passes through for the machine's health check to find.
inline double clipToLevel (double e) noexcept
{
    if (e > emphasis::clipLevel)
        return emphasis::clipLevel;
    if (e < -emphasis::clipLevel)
        return -emphasis::clipLevel;
    return e;
}

inline DoublePair clipToLevel (DoublePair e) noexcept
{
    constexpr DoublePair top { emphasis::clipLevel, emphasis::clipLevel };
    return e > top ? top : (e < -top ? -top : e);
}
} // namespace halyard
