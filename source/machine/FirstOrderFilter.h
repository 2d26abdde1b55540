#pragma once

#include "machine/FloatQuad.h"

#include <cstddef>

namespace halyard
{
// First-order section in single precision: y = b0·x + b1·x1 − a1·y1. Sample is float for one filter, or
// FloatQuad for up to four side by side. Passes the signal unchanged until designed.
template <typename Sample>
struct FirstOrderFilterOf
{
    Sample b0 = Sample {} + 1.0f, b1 {}, a1 {};
    Sample x1 {}, y1 {};

    Sample process (Sample x) noexcept
    {
        const Sample y = b0 * x + b1 * x1 - a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    void reset() noexcept { x1 = y1 = Sample {}; }
};

struct FirstOrderFilter : FirstOrderFilterOf<float>
{
    void setCoefficients (double newB0, double newB1, double newA1) noexcept
    {
        b0 = static_cast<float> (newB0);
        b1 = static_cast<float> (newB1);
        a1 = static_cast<float> (newA1);
    }

    void copyCoefficients (const FirstOrderFilter& other) noexcept
    {
        b0 = other.b0;
        b1 = other.b1;
        a1 = other.a1;
    }
};

// Four first-order filters, one in each lane.
struct FirstOrderFilters : FirstOrderFilterOf<FloatQuad>
{
    void setLane (std::size_t lane, const FirstOrderFilter& design) noexcept
    {
        b0[lane] = design.b0;
        b1[lane] = design.b1;
        a1[lane] = design.a1;
    }
};
} // namespace halyard
