#pragma once

#include <array>
#include <cmath>

namespace halyard
{
// Four first-order high-pass stages in series, corners near 3.84 Hz at the program rate.
struct DcBlocker
{
    std::array<double, 4> stages {};

    double process (double value) noexcept
    {
        for (auto& s : stages)
        {
            s += (value - s) * 0.0010048;
            value -= s;
        }
        return value;
    }

    void reset() noexcept { stages.fill (0.0); }

    bool isFinite() const noexcept
    {
        for (double s : stages)
            if (! std::isfinite (s))
                return false;
        return true;
    }
};
} // namespace halyard
