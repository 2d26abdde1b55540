#pragma once

#include "machine/DoublePair.h"

#include <array>
#include <cmath>

namespace halyard
{
// Four first-order high-pass stages in series, corners near 3.84 Hz at the program rate. Sample is
// double for one channel, or DoublePair for two.
template <typename Sample>
struct DcBlocker
{
    static constexpr double coefficient = 0.0010048;

    std::array<Sample, 4> stages {};

    Sample process (Sample value) noexcept
    {
        // s + (value - s) c, multiplied out, so that each stage's state waits on one product and one sum.
        for (auto& s : stages)
        {
            s = s * (1.0 - coefficient) + value * coefficient;
            value -= s;
        }
        return value;
    }

    void reset() noexcept { stages.fill (Sample {}); }

    bool isFinite() const noexcept
    {
        for (const auto& s : stages)
            if (! allFinite (s))
                return false;
        return true;
    }
};
} // namespace halyard
