#pragma once

#include <cmath>

namespace halyard
{
// The converter's emphasis pair. Pre-emphasis has gain 1 at DC and about +11 dB at 12 kHz;
// de-emphasis is its exact inverse, so whatever is added or clipped in between is shaped by it.
namespace emphasis
{
    inline constexpr double a = 0.4;
    inline constexpr double b = -0.21;
    inline constexpr double k = (1.0 - b) / (1.0 - a);
    inline constexpr double clipLevel = 1.04607;
} // namespace emphasis

struct EmphasisPair
{
    double x1 = 0.0; // previous input
    double e1 = 0.0; // previous emphasised value
    double q1 = 0.0; // previous clipped value
    double y1 = 0.0; // previous output

    double emphasise (double v) noexcept
    {
        const double e = emphasis::k * (v - emphasis::a * x1) + emphasis::b * e1;
        x1 = v;
        e1 = e;
        return e;
    }

    double deEmphasise (double q) noexcept
    {
        const double y = (q - emphasis::b * q1) / emphasis::k + emphasis::a * y1;
        q1 = q;
        y1 = y;
        return y;
    }

    void reset() noexcept { x1 = e1 = q1 = y1 = 0.0; }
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
} // namespace halyard
